// ReadBlock and WriteBlock of the geometry blocks (Nodes, Elements,
// IndexedFaceSet, Geometry in its plain and per-state forms, GeometryInfo)
// and of the result blocks (ResultValues, Results, TransformationResultValues,
// TransformationResults, PositionResultValues).
//
// Every writer makes the root element, sets its attributes, writes its data
// entries through the database and registers them under their elements, and
// ends with the descriptor. Every reader runs inside LoadBlock: a failed read
// frees what it read and leaves the block not loaded. Counts taken from a
// descriptor are checked before they size anything.
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

#include "VTOElementTypeTable.h"
#include "VTOVTFxBlockHelpers.h"
#include "VTOVTFxBlocks.h"

namespace {

// Builds the error location from the fixed module name "VTOVTFxBlocks", the function text and a
// line number, so every error reported in this file names where it was raised.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFxBlocks", function, line); }

// A macro rather than a function so that __LINE__ expands where VT_LOC is used, and the location
// names the line of the SetError call itself.
#define VT_LOC(function) Location(function, __LINE__)

// Node references of one element of the type; 0 for a code outside the table.
int NodesPerElement(int type) {
    // A type code inside [0, VT_NUM_ELEMENT_TYPES) reads iNumNodes from VTElementTypeTable. A
    // negative or too-large code, such as one from an unknown type name, gives 0, so products
    // built on it become zero instead of reading past the table.
    return type >= 0 && type < VT_NUM_ELEMENT_TYPES ? VTElementTypeTable[type].iNumNodes : 0;
}

// Adds the step to every value, wrapping as unsigned numbers do.
void ShiftValues(VTIntArray& values, unsigned step) {
    // Eight at a time: a fixed-length inner loop is vectorised at the usual
    // optimisation level, a loop of unknown length is not. (Large element
    // blocks are shifted twice per write.)
    unsigned* data = reinterpret_cast<unsigned*>(values.GetData());
    // The count is taken as size_t so the index sums below cannot go negative.
    const std::size_t count = static_cast<std::size_t>(values.GetNumItems());
    std::size_t i = 0;
    // For 19 values, this loop covers indices 0 to 15 in two passes of eight, and the tail loop
    // covers 16 to 18.
    for (; i + 8 <= count; i += 8) {
        // The values are worked on as unsigned, so adding wraps modulo 2^32 instead of overflowing
        // a signed int. Adding 1u and then ~0u (that is, minus one) gives every value back bit for
        // bit.
        for (std::size_t k = 0; k < 8; ++k) data[i + k] += step;
    }
    for (; i < count; ++i) data[i] += step;
}

using vtfxblock::AppendRecord;
using vtfxblock::FILE_ABSENT;
using vtfxblock::FILE_BAD;
using vtfxblock::FILE_FOUND;
using vtfxblock::FileLookup;
using vtfxblock::LookUpFile;
using vtfxblock::ReadChildIntList;
using vtfxblock::WriteChildIntList;

}  // namespace

// ---------------------------------------------------------------------------
// Nodes

bool VTFxNodeBlock::WriteBlock() {
    // The same function text goes to StoreBlock and to every error raised inside the lambda.
    const char* function = "VTFxNodeBlock::WriteBlock()";
    // The lambda returns false only after an error has been recorded by TakeDatabaseError,
    // AllocFailed or SetError, so StoreBlock only has to pass the failure on.
    return StoreBlock(function, [&](TiXmlElement* root) {
        // WithID is written even for an empty block. The reader reads IDs only when this is true
        // and an ID entry name was registered.
        VTXmlElement::SetAttribute(root, "WithID", m_pNodeIDs != nullptr);
        VTFxDatabase* database = GetDatabase();
        const int count = m_nodes.GetNumItems();
        // With no nodes, nothing goes to the database and no File child is added. The reader then
        // sees FILE_ABSENT and keeps an empty node block.
        if (count > 0) {
            const VTString base = GetEntryName();
            // The ID entry name stays blank when there are no IDs. AddFile receives it blank, and
            // the reader tests it with IsBlank.
            const VTString idName = m_pNodeIDs ? base + "-IDs" : VTString();
            if (!database->WriteDataVector(base, m_nodes)) return TakeDatabaseError(function, __LINE__, "");
            if (m_pNodeIDs && !database->WriteDataInt(idName, *m_pNodeIDs, 1)) {
                return TakeDatabaseError(function, __LINE__, "");
            }
            // Registers the node entry under root with its item count and the linked ID entry.
            // LookUpFile on the read side gives back these three values.
            if (!database->AddFile(root, base, count, idName)) return TakeDatabaseError(function, __LINE__, "");
        }
        return true;
    });
}

bool VTFxNodeBlock::ReadBlock() {
    const char* function = "VTFxNodeBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        VTFxDatabase* database = GetDatabase();
        // WithID defaults to false, so a descriptor without it is read without IDs.
        const bool withID = VTXmlElement::GetAttribute(root, "WithID", false);
        VTString name;
        VTString idName;
        int numItems = -1;
        // LookUpFile has three outcomes. FILE_FOUND fills the name, item count and ID entry name;
        // FILE_ABSENT means no File child; FILE_BAD means a child that cannot be used.
        const FileLookup file = LookUpFile(database, root, "File", &name, &numItems, &idName);
        if (file == FILE_BAD) return TakeDatabaseError(function, __LINE__, "Error reading node data");
        // A missing File child is an empty node block, which matches what the writer leaves when
        // there are no nodes.
        if (file == FILE_ABSENT) return true;
        // The item count from the descriptor is passed as the number of vectors expected in the
        // entry.
        if (!database->ReadDataVector(name, m_nodes, numItems)) {
            return TakeDatabaseError(function, __LINE__, "Error reading node data");
        }
        // IDs are read only when both the attribute and the ID entry name are present. If either
        // is missing, m_pNodeIDs stays null.
        if (!withID || idName.IsBlank()) return true;
        // Allocated with nothrow, so an allocation failure is reported through AllocFailed instead
        // of throwing out of the block reader.
        m_pNodeIDs = new (std::nothrow) VTIntArray;
        if (!m_pNodeIDs) return AllocFailed(function, __LINE__);
        if (!database->ReadDataInt(idName, *m_pNodeIDs, numItems)) {
            return TakeDatabaseError(function, __LINE__, "Error reading node IDs");
        }
        // The sort index is built over the IDs just read. A null index and a failed Build are both
        // reported as allocation failures.
        m_pNodeIDIndex = new (std::nothrow) VTSortIndex(*m_pNodeIDs);
        if (!m_pNodeIDIndex || !m_pNodeIDIndex->Build()) return AllocFailed(function, __LINE__);
        return true;
    });
}

// ---------------------------------------------------------------------------
// IndexedFaceSet

bool VTFxIndexedFaceSetBlock::WriteBlock() {
    const char* function = "VTFxIndexedFaceSetBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        const int numPolygons = m_polygonStarts.GetNumItems();
        VTXmlElement::SetAttribute(root, "NodeBlock", m_iNodeBlock);
        VTXmlElement::SetAttribute(root, "MapToNodeIDs", m_iMapToNodeIDs != 0);
        VTXmlElement::SetAttribute(root, "WithID", m_pPolygonIDs != nullptr);
        // NumPolygons is stored so the reader can size the list of polygon starts and check the
        // number of polygon ends against it.
        VTXmlElement::SetAttribute(root, "NumPolygons", numPolygons);
        const int count = m_connectivity.GetNumItems();
        if (count > 0) {
            // Every value counted from 1, the last of each polygon negated.
            VTIntArray encoded;
            // Encoding example: connectivity {0,1,2,2,3,0} with starts {0,3} becomes {1,2,3,3,4,1}
            // after adding 1. Then index 2 (end of polygon 0) and index 5 (end of polygon 1) are
            // negated, giving {1,2,-3,3,4,-1}. Adding 1 first keeps node 0 from becoming an
            // unmarkable -0.
            if (numPolygons > 0) {
                if (!encoded.Alloc(count, -1, true)) return AllocFailed(function, __LINE__);
                for (int i = 0; i < count; ++i) encoded[i] = m_connectivity[i] + 1;
                for (int p = 0; p < numPolygons; ++p) {
                    // A polygon's last connect lies one before the next polygon's start; for the
                    // final polygon it is count - 1.
                    const int last = (p + 1 < numPolygons ? m_polygonStarts[p + 1] : count) - 1;
                    // Refuses a polygon whose next start equals its own start, and starts that
                    // point outside the connectivity. Negating such an index would mark a connect
                    // of another polygon, or index out of range.
                    if (last < m_polygonStarts[p] || last < 0 || last >= count) {
                        return SetError(VT_LOC(function), 1001, "Polygon %d has no connects (IFS block ID %d)", p,
                                        GetID());
                    }
                    // The sign alone marks the polygon end, so the reader can rebuild the start
                    // list from the values.
                    encoded[last] = -encoded[last];
                }
            }
            VTFxDatabase* database = GetDatabase();
            const VTString base = GetEntryName();
            const VTString idName = m_pPolygonIDs ? base + "-IDs" : VTString();
            if (!database->WriteDataInt(base, encoded, 1)) return TakeDatabaseError(function, __LINE__, "");
            if (m_pPolygonIDs && !database->WriteDataInt(idName, *m_pPolygonIDs, 1)) {
                return TakeDatabaseError(function, __LINE__, "");
            }
            // The recorded item count is the number of connects. The reader passes it to
            // ReadDataInt and checks NumPolygons against it.
            if (!database->AddFile(root, base, encoded.GetNumItems(), idName)) {
                return TakeDatabaseError(function, __LINE__, "");
            }
        }
        return true;
    });
}

bool VTFxIndexedFaceSetBlock::ReadBlock() {
    const char* function = "VTFxIndexedFaceSetBlock::ReadBlock()";
    return LoadBlock(function, false, [&](TiXmlElement* root) {
        VTFxDatabase* database = GetDatabase();
        m_iNodeBlock = VTXmlElement::GetAttribute(root, "NodeBlock", -1);
        // The boolean attribute is stored as 1 or 0 in the integer member.
        m_iMapToNodeIDs = VTXmlElement::GetAttribute(root, "MapToNodeIDs", false) ? 1 : 0;
        const bool withID = VTXmlElement::GetAttribute(root, "WithID", false);
        const int numPolygons = VTXmlElement::GetAttribute(root, "NumPolygons", 0);
        VTString name;
        VTString idName;
        int numItems = -1;
        const FileLookup file = LookUpFile(database, root, "File", &name, &numItems, &idName);
        if (file == FILE_BAD) {
            return TakeDatabaseError(function, __LINE__,
                                     VTStringFormat("Error reading IFS connects (IFS block ID %d)", GetID()));
        }
        // Unlike the node block, an IFS descriptor without a File child is refused with 1256.
        if (file == FILE_ABSENT) {
            return SetError(VT_LOC(function), 1256, "Cannot get element info from Xml (IFS block ID %d)", GetID());
        }
        // Each polygon ends at least one connect: more polygons than connects
        // cannot be, and is refused before the start list is sized.
        if (numPolygons > 0 && numItems >= 0 && numPolygons > numItems) {
            return SetError(VT_LOC(function), 1251, "NumPolygons %d exceeds NumItems %d (IFS block ID %d)", numPolygons,
                            numItems, GetID());
        }
        if (!database->ReadDataInt(name, m_connectivity, numItems)) {
            return TakeDatabaseError(function, __LINE__,
                                     VTStringFormat("Error reading IFS connects (IFS block ID %d)", GetID()));
        }
        // Decoding example: {1,2,-3,3,4,-1} with NumPolygons 2. At i=2 the value becomes 3, start
        // 0 is added and the next start is 3. At i=5, start 3 is added. Subtracting 1 everywhere
        // gives {0,1,2,2,3,0} with starts {0,3}.
        if (numItems > 0 && numPolygons > 0) {
            // The start list is sized for numPolygons and then emptied, so the Add calls below
            // fill it from the front. The check below stops it from ever passing numPolygons
            // items.
            if (!m_polygonStarts.Alloc(numPolygons)) return AllocFailed(function, __LINE__);
            m_polygonStarts.Truncate(0);
            int* values = m_connectivity.GetData();
            int start = 0;
            for (int i = 0; i < numItems; ++i) {
                if (values[i] < 0) {
                    // Two cases are refused: a polygon end beyond NumPolygons, which would overrun
                    // the start list, and INT_MIN, whose negation overflows int.
                    if (m_polygonStarts.GetNumItems() >= numPolygons || values[i] == INT_MIN) {
                        return SetError(VT_LOC(function), 1251,
                                        "More polygon ends than NumPolygons %d (IFS block ID %d)", numPolygons,
                                        GetID());
                    }
                    // The sign is dropped before the start is recorded, and the shared subtraction
                    // below then turns the end value back into a zero-based index like every other
                    // value.
                    values[i] = -values[i];
                    m_polygonStarts.Add(start);
                    start = i + 1;
                }
                // Every connect, ends included, goes back from counted-from-1 to zero-based.
                values[i] -= 1;
            }
        }
        if (!withID || idName.IsBlank()) return true;
        // An ID array that is already held is reused and read into. A new one is made only when
        // none exists.
        if (!m_pPolygonIDs) m_pPolygonIDs = new (std::nothrow) VTIntArray;
        if (!m_pPolygonIDs) return AllocFailed(function, __LINE__);
        if (!database->ReadDataInt(idName, *m_pPolygonIDs, numItems)) {
            return TakeDatabaseError(function, __LINE__, "Error reading IFS IDs");
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Elements

bool VTFxElementBlock::WriteBlock() {
    const char* function = "VTFxElementBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        VTFxDatabase* database = GetDatabase();
        const VTString base = GetEntryName();
        // A block counts as beams only when CrossSectionsID is not negative. The reader tests the
        // same value, which defaults to -1, before it looks for cross-section entries.
        const bool beams = m_iCrossSectionsID >= 0;
        VTXmlElement::SetAttribute(root, "NodeBlock", m_iNodeBlock);
        VTXmlElement::SetAttribute(root, "MapToNodeIDs", m_bMapToNodeIDs);
        VTXmlElement::SetAttribute(root, "WithID", m_bWithID);
        if (beams) {
            VTXmlElement::SetAttribute(root, "CrossSectionsID", m_iCrossSectionsID);
            VTXmlElement::SetAttribute(root, "NumEccPerElement", m_iNumEccPerElement);
        }
        for (int g = 0; g < m_groups.GetNumItems(); ++g) {
            VTFxElementGroup& group = *m_groups[g];
            // Group entries are named after the block entry with a four-digit group number counted
            // from 1, such as "<base>-0001" for the first group.
            const VTString groupName = VTStringFormat("%s-%.4d", base.GetStr(), g + 1);
            // The product is taken in 64 bits so that NumElements times nodes per element cannot
            // overflow. For example, 3 elements of 4 nodes need exactly 12 connects. An unknown
            // type gives 0, so any non-empty connectivity for it is refused.
            const std::int64_t values = static_cast<std::int64_t>(group.NumElements) * NodesPerElement(group.Type);
            // A negative NumElements is refused too, since it would otherwise match only an empty
            // connectivity when the type yields 0.
            if (group.NumElements < 0 || values != group.Connectivity.GetNumItems()) {
                return SetError(VT_LOC(function), 1001, "Connectivity of '%s' does not fit its %d elements",
                                groupName.GetStr(), group.NumElements);
            }
            // One ElementGroup child is added per group, in group order. The reader appends groups
            // in document order, so the order survives a round trip.
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "ElementGroup", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            // The type is stored by name, and VTGetElementTypeFromName maps it back when read.
            VTXmlElement::SetAttribute(element, "Type", VTGetElementTypeName(group.Type));
            const VTString idName = m_bWithID ? groupName + "-IDs" : VTString();
            if (m_bWithID && !database->WriteDataInt(idName, group.ElementIDs, 1)) {
                return TakeDatabaseError(function, __LINE__, "");
            }
            // Counted from 1 in the archive: shifted in place for the write
            // and back, so that a large connectivity is not held twice.
            const bool shift = !m_bMapToNodeIDs;
            if (shift) ShiftValues(group.Connectivity, 1u);
            const bool written = database->WriteDataInt(groupName, group.Connectivity, 1);
            // The values are shifted back before the write result is checked, so even a failed
            // write leaves the group's connectivity zero-based as it was.
            if (shift) ShiftValues(group.Connectivity, ~0u);
            if (!written) return TakeDatabaseError(function, __LINE__, "");
            // The group is registered with NumElements as its item count. The reader multiplies
            // that count by the nodes per element to size the connectivity read.
            if (!database->AddFile(element, groupName, group.NumElements, idName)) {
                // This failure is reported with code 1106 and the group's entry name, unlike the
                // other database failures here.
                return SetErrorFrom(VT_LOC(function), *database, 1106, "Error adding '%s' to database.",
                                    groupName.GetStr());
            }
            // The mapping, directions and eccentricities are written and registered together, and
            // only for beam blocks with a non-empty mapping. The reader relies on this: a found
            // mapping requires both vector entries.
            if (beams && group.ElementToCrossSectionMapping.GetNumItems() > 0) {
                const VTString mapping = groupName + "-ExpansionMapping";
                const VTString directions = groupName + "-Directions";
                const VTString eccentricities = groupName + "-Eccentricities";
                if (!database->WriteDataInt(mapping, group.ElementToCrossSectionMapping, 1) ||
                    !database->WriteDataVector(directions, group.Directions) ||
                    !database->WriteDataVector(eccentricities, group.Eccentricities) ||
                    !database->AddFileInfo(element, "ElementToCrossSectionMapping", mapping,
                                           group.ElementToCrossSectionMapping.GetNumItems()) ||
                    !database->AddFileInfo(element, "Directions", directions, group.Directions.GetNumItems()) ||
                    !database->AddFileInfo(element, "Eccentricities", eccentricities,
                                           group.Eccentricities.GetNumItems())) {
                    return TakeDatabaseError(function, __LINE__, "");
                }
            }
        }
        // Only non-empty property arrays get a Properties child, but names keep the array's
        // position. Arrays 1 and 3 with array 2 empty are stored as "-0001-Properties" and
        // "-0003-Properties", and they read back as two arrays.
        for (int k = 0; k < m_properties.GetNumItems(); ++k) {
            const VTIntArray& properties = *m_properties[k];
            if (properties.GetNumItems() == 0) continue;
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "Properties", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            const VTString name = VTStringFormat("%s-%.4d-Properties", base.GetStr(), k + 1);
            if (!database->WriteDataInt(name, properties, 1) ||
                !database->AddFile(element, name, properties.GetNumItems(), VTString())) {
                return TakeDatabaseError(function, __LINE__, "");
            }
        }
        return true;
    });
}

bool VTFxElementBlock::ReadBlock() {
    const char* function = "VTFxElementBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        VTFxDatabase* database = GetDatabase();
        // These defaults are used for attributes the descriptor lacks. For example,
        // CrossSectionsID -1 means no cross-section entries are looked for.
        m_iNodeBlock = VTXmlElement::GetAttribute(root, "NodeBlock", -1);
        m_bMapToNodeIDs = VTXmlElement::GetAttribute(root, "MapToNodeIDs", false);
        m_bWithID = VTXmlElement::GetAttribute(root, "WithID", false);
        m_iCrossSectionsID = VTXmlElement::GetAttribute(root, "CrossSectionsID", -1);
        m_iNumEccPerElement = VTXmlElement::GetAttribute(root, "NumEccPerElement", -1);
        const char* dataError = "Error reading element data";
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "ElementGroup"); element;
             element = VTXmlElement::NextSiblingElement(element, "ElementGroup")) {
            const VTString typeName = VTXmlElement::GetAttribute(element, "Type", VTString());
            // The group stays owned by the unique_ptr until AppendRecord takes it, so every early
            // return below frees the half-read group.
            std::unique_ptr<VTFxElementGroup> group(new (std::nothrow) VTFxElementGroup);
            if (!group) return AllocFailed(function, __LINE__);
            // If the name maps to a code outside the element table, NodesPerElement gives 0, and
            // no connectivity is read for the group.
            group->Type = VTGetElementTypeFromName(typeName.GetStr());
            VTString name;
            VTString idName;
            int numItems = -1;
            const FileLookup file = LookUpFile(database, element, "File", &name, &numItems, &idName);
            if (file == FILE_BAD) return TakeDatabaseError(function, __LINE__, dataError);
            if (file == FILE_ABSENT) {
                return SetError(VT_LOC(function), 1256, "Cannot get element info from Xml (Element block ID %d)",
                                GetID());
            }
            // The connectivity's size in 64 bits: a count that passes the
            // largest array is refused before anything is sized.
            const std::int64_t values = static_cast<std::int64_t>(numItems) * NodesPerElement(group->Type);
            // For example, 1,000,000,000 elements of 8 nodes need 8e9 connects, which is above
            // INT_MAX, so they are refused with 1251 before any array is sized.
            if (numItems < 0 || values > INT_MAX) {
                return SetError(VT_LOC(function), 1251,
                                "Invalid number of elements (%d) of type '%s' (Element block ID %d)", numItems,
                                typeName.GetStr(), GetID());
            }
            const int count = static_cast<int>(values);
            // A zero count skips the read and leaves the connectivity empty.
            if (count > 0 && !database->ReadDataInt(name, group->Connectivity, count)) {
                return TakeDatabaseError(function, __LINE__, dataError);
            }
            group->NumElements = numItems;
            // Element IDs are read only when WithID is set and the File child named an ID entry.
            // The expected count is the number of elements.
            if (m_bWithID && !idName.IsBlank() && !database->ReadDataInt(idName, group->ElementIDs, numItems)) {
                return TakeDatabaseError(function, __LINE__, dataError);
            }
            if (m_iCrossSectionsID >= 0) {
                // The name and numItems variables are reused here. Their earlier values have
                // already been used for the connectivity and IDs, and the mapping read below takes
                // the count found now.
                const FileLookup mapping =
                    LookUpFile(database, element, "ElementToCrossSectionMapping", &name, &numItems, nullptr);
                if (mapping == FILE_BAD) return TakeDatabaseError(function, __LINE__, dataError);
                // A beam block whose group has no mapping child is accepted, and the group keeps
                // empty mapping, directions and eccentricities.
                if (mapping == FILE_FOUND) {
                    // The mapping comes with the group's directions and eccentricities.
                    auto readVectors = [&](const char* child, VTVectorArray& values) {
                        VTString entry;
                        int count = -1;
                        const FileLookup vectors = LookUpFile(database, element, child, &entry, &count, nullptr);
                        // A mapping without Directions or Eccentricities is refused with 1256,
                        // since the writer always registers all three together.
                        if (vectors == FILE_ABSENT) {
                            return SetError(VT_LOC(function), 1256,
                                            "Cannot get element info from Xml: a cross-section mapping without <%s> "
                                            "(Element block ID %d)",
                                            child, GetID());
                        }
                        if (vectors == FILE_BAD || !database->ReadDataVector(entry, values, count))
                            return TakeDatabaseError(function, __LINE__, dataError);
                        return true;
                    };
                    if (!database->ReadDataInt(name, group->ElementToCrossSectionMapping, numItems))
                        return TakeDatabaseError(function, __LINE__, dataError);
                    // The reads short-circuit: Eccentricities are not read when Directions fail,
                    // and each failure has already been recorded inside readVectors.
                    if (!readVectors("Directions", group->Directions) ||
                        !readVectors("Eccentricities", group->Eccentricities))
                        return false;
                }
            }
            // This undoes the writer's shift back to zero-based indices. It runs only after every
            // read for the group has succeeded, and never for node IDs.
            if (!m_bMapToNodeIDs) VTDecrementValues(group->Connectivity.GetData(), group->Connectivity.GetNumItems());
            // A failed append is reported as an allocation failure, and the unique_ptr still frees
            // the group.
            if (!AppendRecord(m_groups, group)) return AllocFailed(function, __LINE__);
        }
        // Properties children without a File are skipped rather than refused, so the properties
        // read back may be fewer than the children.
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "Properties"); element;
             element = VTXmlElement::NextSiblingElement(element, "Properties")) {
            VTString name;
            int numItems = -1;
            const FileLookup file = LookUpFile(database, element, "File", &name, &numItems, nullptr);
            if (file == FILE_BAD) return TakeDatabaseError(function, __LINE__, dataError);
            if (file == FILE_ABSENT) continue;
            std::unique_ptr<VTIntArray> properties(new (std::nothrow) VTIntArray);
            if (!properties) return AllocFailed(function, __LINE__);
            if (!database->ReadDataInt(name, *properties, numItems)) {
                return TakeDatabaseError(function, __LINE__, dataError);
            }
            if (!AppendRecord(m_properties, properties)) return AllocFailed(function, __LINE__);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Geometry, plain form

bool VTFxGeometryBlock::WriteBlock() {
    const char* function = "VTFxGeometryBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        VTXmlElement::SetAttribute(root, "Name", m_name);
        for (int s = 0; s < m_states.GetNumItems(); ++s) {
            const VTFxGeometryState& state = *m_states[s];
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "State", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            VTXmlElement::SetAttribute(element, "ID", state.ID);
            VTXmlElement::SetAttribute(element, "GeometryID", state.GeometryID);
            // A failure to write the child list is reported as an allocation failure.
            if (!WriteChildIntList(element, "DArireAPIGeometryIDs", state.DArireAPIGeometryIDs)) {
                return AllocFailed(function, __LINE__);
            }
            for (int p = 0; p < state.Parts.GetNumItems(); ++p) {
                const VTFxGeometryPart& part = *state.Parts[p];
                // Each part becomes a child named after its block type. The reader maps names back
                // and accepts only Elements and indexed face sets.
                TiXmlElement* child =
                    VTXmlElement::AddChildElement(element, VTFxDatabase::GetBlockTypeName(part.BlockType), VTString());
                if (!child) return AllocFailed(function, __LINE__);
                VTXmlElement::SetAttribute(child, "BlockID", part.BlockID);
                VTXmlElement::SetAttribute(child, "PartID", part.PartID);
                VTXmlElement::SetAttribute(child, "PartName", part.PartName);
                VTXmlElement::SetAttribute(child, "APIGeometryID", part.APIGeometryID);
            }
        }
        return true;
    });
}

// A descriptor in the per-state form is read by a per-state block made for
// it, which the plain block holds; the plain block itself stays empty and
// not loaded, so each read makes a new per-state block.
bool VTFxGeometryBlock::ReadBlock() {
    const char* function = "VTFxGeometryBlock::ReadBlock()";
    // Once loaded, the plain form is not read again. A per-state descriptor never sets this, so
    // each call goes on to the branch below.
    if (IsDataLoaded()) return true;
    VTXmlDocument document(false);
    // The root points into the local document, so it is used only within this call, including by
    // ReadStates.
    TiXmlElement* root = GetRootElement(&document);
    if (!root) return SetErrorChained(VT_LOC(function), 1256, "%s", "");
    bool perState = false;
    // Only the out flag of this lookup decides the form; the value of GeometryCountPerState is
    // ignored here and is read again by the per-state block.
    VTXmlElement::GetAttribute(root, "GeometryCountPerState", 0, &perState);
    if (perState) {
        VTFxGeometryBlock_VTFx3* delegate = new (std::nothrow) VTFxGeometryBlock_VTFx3(GetDatabase(), 1);
        if (!delegate) return AllocFailed(function, __LINE__);
        // The delegate gets this block's file name so that it reads the same descriptor.
        delegate->SetFileName(GetFileName());
        // The new delegate gets its reference before the one from an earlier read is released, so
        // m_pVTFx3 always holds exactly one reference to the current delegate.
        VTRefCountClass::AddRef(delegate);
        VTRefCountClass::Release(m_pVTFx3);
        m_pVTFx3 = delegate;
        // If the delegate's read fails, its error is copied to this block through
        // SetErrorFromCode, and the delegate stays held.
        if (delegate->ReadBlock()) return true;
        return SetErrorFromCode(VT_LOC(function), *delegate, "%s", "");
    }
    // The plain form is marked loaded only when all states have been read. A failure instead
    // clears the partly read states through FreeBlock.
    if (ReadStates(root)) {
        SetDataLoaded(true);
        return true;
    }
    FreeBlock();
    return false;
}

bool VTFxGeometryBlock::ReadStates(const TiXmlElement* root) {
    const char* function = "VTFxGeometryBlock::ReadBlock()";
    m_name = VTXmlElement::GetAttribute(root, "Name", VTString());
    for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "State"); element;
         element = VTXmlElement::NextSiblingElement(element, "State")) {
        std::unique_ptr<VTFxGeometryState> state(new (std::nothrow) VTFxGeometryState);
        if (!state) return AllocFailed(function, __LINE__);
        state->ID = VTXmlElement::GetAttribute(element, "ID", -1);
        // GeometryID defaults to 1, unlike the other IDs here, which default to -1.
        state->GeometryID = VTXmlElement::GetAttribute(element, "GeometryID", 1);
        if (!ReadChildIntList(element, "DArireAPIGeometryIDs", &state->DArireAPIGeometryIDs)) {
            return AllocFailed(function, __LINE__);
        }
        // Every child other than the DArireAPIGeometryIDs list is taken as a part. It must name an
        // Elements or IndexedFaceSet block, or the whole read fails with 1251.
        for (const TiXmlElement* child = VTXmlElement::FirstChildElement(element); child;
             child = VTXmlElement::NextSiblingElement(child)) {
            if (VTString(child->Value()).Compare("DArireAPIGeometryIDs") == 0) continue;
            const int type = VTFxDatabase::GetBlockTypeFromName(child->Value());
            if (type != VTFX_ELEMENTS && type != VTFX_INDEXED_FACE_SET) {
                return SetError(VT_LOC(function), 1251,
                                "Only Elements and Indexed face sets are allowed in geometry spec");
            }
            std::unique_ptr<VTFxGeometryPart> part(new (std::nothrow) VTFxGeometryPart);
            if (!part) return AllocFailed(function, __LINE__);
            part->BlockType = type;
            part->BlockID = VTXmlElement::GetAttribute(child, "BlockID", -1);
            part->PartID = VTXmlElement::GetAttribute(child, "PartID", -1);
            part->PartName = VTXmlElement::GetAttribute(child, "PartName", VTString());
            part->APIGeometryID = VTXmlElement::GetAttribute(child, "APIGeometryID", -1);
            if (!AppendRecord(state->Parts, part)) return AllocFailed(function, __LINE__);
        }
        if (!AppendRecord(m_states, state)) return AllocFailed(function, __LINE__);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Geometry, per-state form

bool VTFxGeometryBlock_VTFx3::WriteBlock() {
    const char* function = "VTFxGeometryBlock_VTFx3::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        // This attribute also marks the descriptor as per-state, which is how the plain block's
        // reader decides to hand the descriptor to a block of this kind.
        VTXmlElement::SetAttribute(root, "GeometryCountPerState", m_iGeometryCountPerState);
        for (int s = 0; s < m_states.GetNumItems(); ++s) {
            const VTFx3GeometryState& state = *m_states[s];
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "State", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            VTXmlElement::SetAttribute(element, "ID", state.ID);
            // Each state always gets GeometryCountPerState Geometry children, indexed from 0. For
            // count 2 and a state holding one geometry, Index 1 is written empty, and geometries
            // beyond the count are not written.
            for (int j = 0; j < m_iGeometryCountPerState; ++j) {
                TiXmlElement* geometry = VTXmlElement::AddChildElement(element, "Geometry", VTString());
                if (!geometry) return AllocFailed(function, __LINE__);
                VTXmlElement::SetAttribute(geometry, "Index", j);
                if (j >= state.Geometries.GetNumItems()) continue;
                const VTFx3Geometry& parts = *state.Geometries[j];
                for (int p = 0; p < parts.PartIDs.GetNumItems(); ++p) {
                    // Missing block types default to Elements and missing block IDs to -1, so
                    // every part ID produces a part even when the parallel arrays are shorter.
                    const int type = p < parts.BlockTypes.GetNumItems() ? parts.BlockTypes[p] : VTFX_ELEMENTS;
                    TiXmlElement* child =
                        VTXmlElement::AddChildElement(geometry, VTFxDatabase::GetBlockTypeName(type), VTString());
                    if (!child) return AllocFailed(function, __LINE__);
                    VTXmlElement::SetAttribute(child, "BlockID",
                                               p < parts.BlockIDs.GetNumItems() ? parts.BlockIDs[p] : -1);
                    VTXmlElement::SetAttribute(child, "PartID", parts.PartIDs[p]);
                }
            }
        }
        return true;
    });
}

bool VTFxGeometryBlock_VTFx3::ReadBlock() {
    const char* function = "VTFxGeometryBlock_VTFx3::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        // Without the attribute, one geometry per state is assumed.
        const int count = VTXmlElement::GetAttribute(root, "GeometryCountPerState", 1);
        // The count sizes every state's lists: a negative or absurd one is
        // refused before anything is sized.
        if (count < 0 || count > VTFX3_MAX_GEOMETRY_COUNT_PER_STATE) {
            return SetError(VT_LOC(function), 1251, "Invalid GeometryCountPerState %d (0 to %d) in Geometry block",
                            count, VTFX3_MAX_GEOMETRY_COUNT_PER_STATE);
        }
        m_iGeometryCountPerState = count;
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "State"); element;
             element = VTXmlElement::NextSiblingElement(element, "State")) {
            std::unique_ptr<VTFx3GeometryState> state(new (std::nothrow) VTFx3GeometryState);
            if (!state) return AllocFailed(function, __LINE__);
            state->ID = VTXmlElement::GetAttribute(element, "ID", -1);
            // Every state is first filled with count empty geometries, so any Index in range has a
            // slot, and indices absent from the document stay empty.
            for (int j = 0; j < count; ++j) {
                std::unique_ptr<VTFx3Geometry> empty(new (std::nothrow) VTFx3Geometry);
                if (!empty || !AppendRecord(state->Geometries, empty)) return AllocFailed(function, __LINE__);
            }
            for (const TiXmlElement* inner = VTXmlElement::FirstChildElement(element, "Geometry"); inner;
                 inner = VTXmlElement::NextSiblingElement(inner, "Geometry")) {
                const int index = VTXmlElement::GetAttribute(inner, "Index", -1);
                // The Index is checked against the count before it selects a slot.
                if (index < 0 || index >= count) {
                    return SetError(VT_LOC(function), 1251,
                                    "Illegal Geometry Index specified in Geometry::State::Geometry block");
                }
                VTFx3Geometry& parts = *state->Geometries[index];
                // The three lists are emptied before the children are read, so a repeated Index
                // replaces the earlier Geometry child's parts instead of adding to them.
                parts.PartIDs.Truncate(0);
                parts.BlockIDs.Truncate(0);
                parts.BlockTypes.Truncate(0);
                for (const TiXmlElement* child = VTXmlElement::FirstChildElement(inner); child;
                     child = VTXmlElement::NextSiblingElement(child)) {
                    const int type = VTFxDatabase::GetBlockTypeFromName(child->Value());
                    if (type != VTFX_ELEMENTS && type != VTFX_INDEXED_FACE_SET) {
                        return SetError(VT_LOC(function), 1251,
                                        "Only Elements and Indexed face sets are allowed in geometry spec");
                    }
                    // Each child adds one entry to each of the three lists, keeping them of equal
                    // length.
                    if (!parts.PartIDs.Add(VTXmlElement::GetAttribute(child, "PartID", -1)) ||
                        !parts.BlockIDs.Add(VTXmlElement::GetAttribute(child, "BlockID", -1)) ||
                        !parts.BlockTypes.Add(type)) {
                        return AllocFailed(function, __LINE__);
                    }
                }
            }
            if (!AppendRecord(m_states, state)) return AllocFailed(function, __LINE__);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// GeometryInfo (read only)

bool VTFxGeometryInfoBlock_VTFx3::ReadBlock() {
    const char* function = "VTFxGeometryInfoBlock_VTFx3::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        // The default -1 makes a missing GeometryCountPerState a 1256 error.
        const int count = VTXmlElement::GetAttribute(root, "GeometryCountPerState", -1);
        if (count < 0 || count > VTFX3_MAX_GEOMETRY_COUNT_PER_STATE) {
            return SetError(VT_LOC(function), 1256, "GeometryInfo::GeometryCountPerState invalid");
        }
        // Resizes the info list to count. With 3 infos and count 1, two are removed starting at
        // index 1; with fewer infos than count, new empty ones are appended.
        if (m_infos.GetNumItems() > count) m_infos.RemoveItems(count, m_infos.GetNumItems() - count);
        while (m_infos.GetNumItems() < count) {
            std::unique_ptr<VTFx3GeometryInfo> info(new (std::nothrow) VTFx3GeometryInfo);
            if (!info || !AppendRecord(m_infos, info)) return AllocFailed(function, __LINE__);
        }
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "Geometry"); element;
             element = VTXmlElement::NextSiblingElement(element, "Geometry")) {
            const int index = VTXmlElement::GetAttribute(element, "Index", -1);
            if (index < 0 || index >= count) {
                return SetError(VT_LOC(function), 1256, "GeometryInfo::Geometry::Index invalid");
            }
            VTFx3GeometryInfo& info = *m_infos[index];
            for (const TiXmlElement* part = VTXmlElement::FirstChildElement(element, "Part"); part;
                 part = VTXmlElement::NextSiblingElement(part, "Part")) {
                // PartNames is set at its current length, which appends, so names stay parallel to
                // PartIDs, one pair per Part child.
                if (!info.PartIDs.Add(VTXmlElement::GetAttribute(part, "PartID", -1)) ||
                    !info.PartNames.Set(info.PartNames.GetNumItems(),
                                        VTXmlElement::GetAttribute(part, "PartName", VTString()))) {
                    return AllocFailed(function, __LINE__);
                }
            }
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// ResultValues

bool VTFxResultValuesBlock::WriteBlock() {
    const char* function = "VTFxResultValuesBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        VTXmlElement::SetAttribute(root, "MapToBlockID", m_iMapToBlockID);
        VTXmlElement::SetAttribute(root, "MapToBlockType", VTFxDatabase::GetBlockTypeName(m_iMapToBlockType));
        VTXmlElement::SetAttribute(root, "NumDimensions", m_iNumDimensions);
        VTXmlElement::SetAttribute(root, "WithID", m_pResultIDs != nullptr);
        VTFxDatabase* database = GetDatabase();
        const VTString base = GetEntryName();
        bool written = true;
        // The entry layout follows NumDimensions: 1 writes floats from m_values, 3 writes vectors
        // from m_vectors, and 6 writes tensors, also from m_values.
        if (m_iNumDimensions == 1)
            written = database->WriteDataFloat(base, m_values);
        else if (m_iNumDimensions == 3)
            written = database->WriteDataVector(base, m_vectors);
        else if (m_iNumDimensions == 6)
            written = database->WriteDataTensor(base, m_values);
        if (!written) return TakeDatabaseError(function, __LINE__, "");
        const VTString idName = m_pResultIDs ? base + "-IDs" : VTString();
        if (m_pResultIDs && !database->WriteDataInt(idName, *m_pResultIDs, 1)) {
            return TakeDatabaseError(function, __LINE__, "");
        }
        // The block's GetNumItems is registered as the entry's item count, and the reader passes
        // it back to the matching read.
        if (!database->AddFile(root, base, GetNumItems(), idName)) return TakeDatabaseError(function, __LINE__, "");
        return true;
    });
}

bool VTFxResultValuesBlock::ReadBlock() {
    const char* function = "VTFxResultValuesBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        VTFxDatabase* database = GetDatabase();
        m_iMapToBlockID = VTXmlElement::GetAttribute(root, "MapToBlockID", -1);
        m_iMapToBlockType =
            VTFxDatabase::GetBlockTypeFromName(VTXmlElement::GetAttribute(root, "MapToBlockType", VTString()).GetStr());
        // NumDimensions defaults to 1, so a descriptor without it is read as scalars.
        m_iNumDimensions = VTXmlElement::GetAttribute(root, "NumDimensions", 1);
        const bool withID = VTXmlElement::GetAttribute(root, "WithID", false);
        VTString name;
        VTString idName;
        int numItems = -1;
        const FileLookup file = LookUpFile(database, root, "File", &name, &numItems, &idName);
        if (file == FILE_BAD) return TakeDatabaseError(function, __LINE__, "Error reading node data");
        if (file == FILE_ABSENT) {
            return SetError(VT_LOC(function), 1256, "Cannot get info from Xml (Result values block ID %d)", GetID());
        }
        // Only 1, 3 and 6 dimensions are read; any other value is refused with 1251 before
        // anything is read.
        bool read;
        if (m_iNumDimensions == 1)
            read = database->ReadDataFloat(name, m_values, numItems);
        else if (m_iNumDimensions == 3)
            read = database->ReadDataVector(name, m_vectors, numItems);
        else if (m_iNumDimensions == 6)
            read = database->ReadDataTensor(name, m_values, numItems);
        else
            return SetError(VT_LOC(function), 1251, "Illegal number of dimensions for result values");
        if (!read) return TakeDatabaseError(function, __LINE__, "Error reading node data");
        if (!withID || idName.IsBlank()) return true;
        // Unlike the node block, any result IDs already held are passed to DropResultIDs before
        // m_pResultIDs is replaced.
        DropResultIDs();
        m_pResultIDs = new (std::nothrow) VTIntArray;
        if (!m_pResultIDs) return AllocFailed(function, __LINE__);
        if (!database->ReadDataInt(idName, *m_pResultIDs, numItems)) {
            return TakeDatabaseError(function, __LINE__, "Error reading result IDs");
        }
        // The sort index is built over the IDs just read. A null index or a failed Build is
        // reported as an allocation failure.
        m_pResultIDIndex = new (std::nothrow) VTSortIndex(*m_pResultIDs);
        if (!m_pResultIDIndex || !m_pResultIDIndex->Build()) return AllocFailed(function, __LINE__);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Results and TransformationResults: states with lists of value block IDs

bool VTFxResultStateList::Write(TiXmlElement* root) const {
    // Writes one State child per state with its ID and a ResultValues list. It returns false on
    // the first child that cannot be made, and callers report that as an allocation failure.
    for (int s = 0; s < m_states.GetNumItems(); ++s) {
        TiXmlElement* element = VTXmlElement::AddChildElement(root, "State", VTString());
        if (!element) return false;
        VTXmlElement::SetAttribute(element, "ID", m_states[s]->ID);
        if (!WriteChildIntList(element, "ResultValues", m_states[s]->ResultValues)) return false;
    }
    return true;
}

// States are appended to m_states in document order, one per State child. A false return leaves
// the states read so far in the list.
bool VTFxResultStateList::Read(const TiXmlElement* root) {
    for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "State"); element;
         element = VTXmlElement::NextSiblingElement(element, "State")) {
        std::unique_ptr<VTFxResultState> state(new (std::nothrow) VTFxResultState);
        if (!state) return false;
        state->ID = VTXmlElement::GetAttribute(element, "ID", -1);
        if (!ReadChildIntList(element, "ResultValues", &state->ResultValues)) return false;
        if (!AppendRecord(m_states, state)) return false;
    }
    return true;
}

bool VTFxResultBlock::WriteBlock() {
    const char* function = "VTFxResultBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        VTXmlElement::SetAttribute(root, "Name", m_name);
        VTXmlElement::SetAttribute(root, "Description", m_description);
        VTXmlElement::SetAttribute(root, "ResultType", VTFxResultTypeText(m_iResultType));
        VTXmlElement::SetAttribute(root, "ResultMapping", VTFxResultMappingText(m_iResultMapping));
        VTXmlElement::SetAttribute(root, "ResultID", m_resultID.resultID);
        VTXmlElement::SetAttribute(root, "SectionID", m_resultID.sectionID);
        VTXmlElement::SetAttribute(root, "DefaultScaleFactor", m_fDefaultScaleFactor);
        VTXmlElement::SetAttribute(root, "BaseResultID", m_iBaseResultID);
        VTXmlElement::SetAttribute(root, "BaseResultType", VTFxResultTypeText(m_iBaseResultType));
        VTXmlElement::SetAttribute(root, "DeriveOperation", VTFxResultComponentText(m_iDeriveOperation));
        // The states go after all root attributes, each as a State child of the root.
        if (!m_states.Write(root)) return AllocFailed(function, __LINE__);
        return true;
    });
}

bool VTFxResultBlock::ReadBlock() {
    const char* function = "VTFxResultBlock::ReadBlock()";
    return LoadBlock(function, false, [&](TiXmlElement* root) {
        ReadDescription(root);
        // AllocFailed runs only when Read fails, because of the ||, and its result becomes the
        // lambda's result.
        return m_states.Read(root) || AllocFailed(function, __LINE__);
    });
}

bool VTFxTransformationResultsBlock::WriteBlock() {
    const char* function = "VTFxTransformationResultsBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        VTXmlElement::SetAttribute(root, "Name", m_name);
        VTXmlElement::SetAttribute(root, "ResultID", m_iResultID);
        if (!m_states.Write(root)) return AllocFailed(function, __LINE__);
        return true;
    });
}

bool VTFxTransformationResultsBlock::ReadBlock() {
    const char* function = "VTFxTransformationResultsBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        // The same ReadDescription is used as for the Results block, and the states are read
        // through the same shared list reader.
        ReadDescription(root);
        return m_states.Read(root) || AllocFailed(function, __LINE__);
    });
}

// ---------------------------------------------------------------------------
// TransformationResultValues

bool VTFxTransformationResultValuesBlock::WriteBlock() {
    const char* function = "VTFxTransformationResultValuesBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        VTXmlElement::SetAttribute(root, "MapToBlockID", m_iMapToBlockID);
        VTXmlElement::SetAttribute(root, "MapToBlockType", VTFxDatabase::GetBlockTypeName(m_iMapToBlockType));
        // Failure to write the matrix into the descriptor is reported as an allocation failure.
        if (!VTXmlElement::WriteMatrix(root, m_matrix)) return AllocFailed(function, __LINE__);
        return true;
    });
}

bool VTFxTransformationResultValuesBlock::ReadBlock() {
    const char* function = "VTFxTransformationResultValuesBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        m_iMapToBlockID = VTXmlElement::GetAttribute(root, "MapToBlockID", -1);
        m_iMapToBlockType =
            VTFxDatabase::GetBlockTypeFromName(VTXmlElement::GetAttribute(root, "MapToBlockType", VTString()).GetStr());
        // A matrix that cannot be read from the descriptor fails the block with 1105.
        if (VTXmlElement::ReadMatrix(root, m_matrix)) return true;
        return SetError(VT_LOC(function), 1105, "Cannot read matrix from Xml (Transformation result values block ID %d",
                        GetID());
    });
}

// ---------------------------------------------------------------------------
// PositionResultValues

bool VTFxPositionResultValuesBlock::WriteBlock() {
    const char* function = "VTFxPositionResultValuesBlock::WriteBlock()";
    // The dimension, the target block and the index count are validated before StoreBlock runs, so
    // none of these errors leaves a partly written descriptor.
    int count;
    if (m_iDimension == 1)
        count = m_scalarResult.GetNumItems();
    else if (m_iDimension == 3)
        count = m_vectorResult.GetNumItems();
    else
        return SetErrorKeepCode(VT_LOC(function), "Result has illegal dimension.");
    // A position result must name the element block it maps to, so a negative ID is refused.
    if (m_iMapToBlockID < 0) return SetErrorKeepCode(VT_LOC(function), "No map to block ID (element) specified.");
    // Checked before anything is written.
    if (m_elementIndices.GetNumItems() > 0 && m_elementIndices.GetNumItems() != count) {
        // For example, 10 scalar results need either no element indices or exactly 10.
        return SetErrorKeepCode(VT_LOC(function), "Num IDs differs from num. results");
    }
    return StoreBlock(function, [&](TiXmlElement* root) {
        VTXmlElement::SetAttribute(root, "Dimension", m_iDimension);
        VTXmlElement::SetAttribute(root, "MapToBlockID", m_iMapToBlockID);
        VTXmlElement::SetAttribute(root, "GlobalPositions", m_bGlobalPositions);
        VTXmlElement::SetAttribute(root, "GlobalResults", m_bGlobalResults);
        VTXmlElement::SetAttribute(root, "VectorColor", m_vectorColor);
        VTXmlElement::SetAttribute(root, "ScalingFactor", m_fScalingFactor);
        VTFxDatabase* database = GetDatabase();
        const VTString base = GetEntryName();
        const VTString positions = base + "-Positions";
        // Each write and registration runs only if all earlier ones succeeded, so a single
        // TakeDatabaseError at the end reports the first failure.
        bool written = database->WriteDataVector(positions, m_positions) &&
                       database->AddFileInfo(root, "Positions", positions, m_positions.GetNumItems());
        if (written && m_elementIndices.GetNumItems() > 0) {
            const VTString indices = base + "-PositionIDs";
            written = database->WriteDataInt(indices, m_elementIndices, 1) &&
                      database->AddFileInfo(root, "ElementIndices", indices, m_elementIndices.GetNumItems());
        }
        // Dimension 1 stores scalars; the other branch is reached only with dimension 3, and it
        // stores vectors together with their types.
        if (written && m_iDimension == 1) {
            const VTString scalars = base + "-ScalarResult";
            written = database->WriteDataFloat(scalars, m_scalarResult) &&
                      database->AddFileInfo(root, "ScalarResult", scalars, m_scalarResult.GetNumItems());
        } else if (written) {
            const VTString vectors = base + "-VectorResult";
            const VTString types = base + "-VectorTypes";
            written = database->WriteDataVector(vectors, m_vectorResult) &&
                      database->AddFileInfo(root, "VectorResult", vectors, m_vectorResult.GetNumItems()) &&
                      database->WriteDataInt(types, m_vectorTypes, 1) &&
                      database->AddFileInfo(root, "VectorTypes", types, m_vectorTypes.GetNumItems());
        }
        if (!written) return TakeDatabaseError(function, __LINE__, "");
        return true;
    });
}

bool VTFxPositionResultValuesBlock::ReadBlock() {
    const char* function = "VTFxPositionResultValuesBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        VTFxDatabase* database = GetDatabase();
        // White is the colour used when the descriptor has no VectorColor.
        const VTubyte white[3] = {255, 255, 255};
        m_iDimension = VTXmlElement::GetAttribute(root, "Dimension", -1);
        m_iMapToBlockID = VTXmlElement::GetAttribute(root, "MapToBlockID", -1);
        // Both flags default to true when the attributes are missing.
        m_bGlobalPositions = VTXmlElement::GetAttribute(root, "GlobalPositions", true);
        m_bGlobalResults = VTXmlElement::GetAttribute(root, "GlobalResults", true);
        VTXmlElement::GetAttribute(root, m_vectorColor, "VectorColor", white);
        m_fScalingFactor = VTXmlElement::GetAttribute(root, "ScalingFactor", 1.0f);
        // Each data entry: its child must be there, its data readable.
        auto read = [&](const char* child, const char* missing, auto& values, auto reader) {
            VTString name;
            int numItems = -1;
            const FileLookup file = LookUpFile(database, root, child, &name, &numItems, nullptr);
            // A missing child is refused with 1252 and the given message. An unusable child or a
            // failed data read goes through TakeDatabaseError instead.
            if (file == FILE_ABSENT) return SetError(VT_LOC(function), 1252, "%s", missing);
            if (file == FILE_BAD || !(database->*reader)(name, values, numItems)) {
                return TakeDatabaseError(function, __LINE__, "Error reading position data");
            }
            return true;
        };
        // Element indices and positions are required for every dimension and are read first; a
        // failure in either stops the read.
        if (!read("ElementIndices", "No element indices specified for position result values", m_elementIndices,
                  &VTFxDatabase::ReadDataInt) ||
            !read("Positions", "No positions specified for position result values", m_positions,
                  &VTFxDatabase::ReadDataVector)) {
            return false;
        }
        // Dimension 1 reads scalars only. Any other dimension value reads vectors and vector
        // types, and both children must be present.
        if (m_iDimension == 1) {
            return read("ScalarResult", "No scalar values specified for position result values", m_scalarResult,
                        &VTFxDatabase::ReadDataFloat);
        }
        return read("VectorResult", "No vector values specified for position result values", m_vectorResult,
                    &VTFxDatabase::ReadDataVector) &&
               read("VectorTypes", "No vector types specified for position result values", m_vectorTypes,
                    &VTFxDatabase::ReadDataInt);
    });
}
