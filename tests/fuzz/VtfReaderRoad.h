// The requests of a database's VTF reader for its first state: everything
// the metadata lists (results, visibility, transformations, sets, queries,
// plots, properties and precomputed items). Each request ends in success or
// in an error with one of the reader's codes, and a failed request leaves
// its target empty.
#pragma once

#include <string>

class VTDataFEMGeometry;
class VTDataVTFInterface;
class VTDatabaseMetaData;

namespace vornfuzz {

// Empty when the road was sound, else what went wrong.
std::string AskVtfReader(VTDataVTFInterface& reader, const VTDatabaseMetaData& meta, int stateID,
                         VTDataFEMGeometry* geometry);

}  // namespace vornfuzz
