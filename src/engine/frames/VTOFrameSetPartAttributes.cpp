/*
 * Holds the per-part display attributes of a frame set (general drawing options, front and back
 * material, texture, fringes, vectors, an optional part matrix and a numeric filter) and moves
 * them to and from numbered property values. Setters compare the new value with the stored field
 * and, on a change, call Notify, which forwards the property ID to the owning frame set when one
 * is attached. ApplyProperty and GetProperty map one ID to one field. ApplyPropertyGroup and
 * GetPropertyGroup walk a whole group, handling the texture box and image-scale pairs separately.
 * ApplyMaterial turns the stored material into a VTMaterial and applies it.
 */
#include "VTOFrameSetPartAttributes.h"

#include <cstring>

#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTODataImageManager.h"
#include "VTODataManager.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTOMaterial.h"
#include "VTONumeric.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace {

// The second half of the table repeats the first; VTGetDefaultPartColor wraps the part index into
// it.
const VTColorUbyte kPartPalette[16] = {
    {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 128, 0}, {64, 128, 255},
    {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 128, 0}, {64, 128, 255}};

const float kUndefinedDistance = 3.4028235e38f;

// A property value read as a byte of a range: values outside the range are
// clamped so that a value from a file never wraps.
VTubyte ClampedByte(int value, int maximum) {
    VTClamp(value, 0, maximum);
    return static_cast<VTubyte>(value);
}

// The order in which a record writes its class-119 group (16053 to 16058
// are not written; 16111, 16112, 16114 and 16115 are written apart).
const int kGroupOrder[] = {
    16001, 16002, 16003, 16004, 16005, 16006, 16007, 16008, 16009, 16010, 16011, 16012, 16013, 16014,
    16015, 16016, 16017, 16018, 16019, 16020, 16021, 16022, 16023, 16024, 16050, 16051, 16025, 16026,
    16027, 16028, 16029, 16030, 16031, 16032, 16033, 16034, 16035, 16036, 16037, 16038, 16039, 16040,
    16041, 16042, 16043, 16044, 16045, 16046, 16047, 16048, 16049, 16052, 16100, 16101, 16102, 16103,
    16104, 16105, 16106, 16107, 16108, 16109, 16110, 16111, 16112, 16113, 16114, 16115, 16116};

}  // namespace

// Picks a palette entry by part index modulo 16, and any negative index takes entry 0. For
// example, index 17 gives entry 1 and index -1 gives entry 0. A null output is ignored.
void VTGetDefaultPartColor(VTColorUbyte* color, int index) {
    if (!color) return;
    *color = kPartPalette[index < 0 ? 0 : index % 16];
}

namespace {

// Writes a colour's three channels plus one shared alpha into an RGBA float array.
void SetRGBA(float out[4], const VTColor& color, float alpha) {
    out[0] = color.red;
    out[1] = color.green;
    out[2] = color.blue;
    out[3] = alpha;
}

}  // namespace

// Fills only the front side of the material: the palette colour for ambient and diffuse, a fixed
// grey specular, black emission and shininess 10. Every colour gets alpha 127/255, about 0.498,
// which matches what SetDefaults stores in a record.
void VTGetDefaultPartMaterial(int index, VTMaterial* material) {
    if (!material) return;
    VTColorUbyte paletteColor;
    VTGetDefaultPartColor(&paletteColor, index);
    const VTColor color(paletteColor);
    const float alpha = 127.0f / 255.0f;
    VTMaterial::Side& front = material->front;
    SetRGBA(front.ambient, color, alpha);
    SetRGBA(front.diffuse, color, alpha);
    SetRGBA(front.specular, VTColor(0.4f, 0.4f, 0.4f), alpha);
    SetRGBA(front.emission, VTColor(0.0f, 0.0f, 0.0f), alpha);
    front.shininess = 10;
}

// Builds a fresh VTMaterial from the stored fields and applies it. Each byte alpha becomes 0..1 by
// dividing by 255, so alpha 127 gives about 0.498. The back side is filled and flagged only when
// front and back differ; otherwise it stays as the VTMaterial constructor left it.
void VTFrameSetPartAttributes::ApplyMaterial() const {
    VTMaterial material;
    const Material& m = m_material;
    const float alphaFront = static_cast<float>(m.alphaFront) / 255.0f;
    SetRGBA(material.front.ambient, m.ambientFront, alphaFront);
    SetRGBA(material.front.diffuse, m.diffuseFront, alphaFront);
    SetRGBA(material.front.specular, m.specularFront, alphaFront);
    SetRGBA(material.front.emission, m.emissiveFront, alphaFront);
    material.front.shininess = m.shininessFront;
    if (m.differentFrontAndBack) {
        const float alphaBack = static_cast<float>(m.alphaBack) / 255.0f;
        SetRGBA(material.back.ambient, m.ambientBack, alphaBack);
        SetRGBA(material.back.diffuse, m.diffuseBack, alphaBack);
        SetRGBA(material.back.specular, m.specularBack, alphaBack);
        SetRGBA(material.back.emission, m.emissiveBack, alphaBack);
        material.back.shininess = m.shininessBack;
        material.differentFrontAndBack = true;
    }
    material.Apply();
}

VTFrameSetPartAttributes::VTFrameSetPartAttributes()
    : m_iNumericFilterMode(0),
      m_pNumericFilterItems(nullptr),
      m_iPartID(-1),
      m_iModelID(-1),
      m_pMatrix(nullptr),
      m_pFrameSet(nullptr) {
    SetClassTag("VTFrameSetPartAttributes");
    // Zeroing the plain groups gives the change-detecting setters called from SetDefaults a
    // defined value to compare against.
    std::memset(static_cast<void*>(&m_general), 0, sizeof(m_general));
    std::memset(static_cast<void*>(&m_material), 0, sizeof(m_material));
    std::memset(static_cast<void*>(&m_fringes), 0, sizeof(m_fringes));
    std::memset(static_cast<void*>(&m_vectors), 0, sizeof(m_vectors));
    // Texture fields are set one by one. The image must be null before SetDefaults runs, because
    // SetTextureImage compares against it and releases it.
    m_texture.enabled = m_texture.environmentMapping = m_texture.decal = m_texture.filterNearest = false;
    m_texture.wrapMode = 0;
    m_texture.tileFactor = 0.0f;
    m_texture.image = nullptr;
    m_texture.plane = 0;
    m_texture.keepAspect = m_texture.autoModelScale = m_texture.autoCoordBox = m_texture.autoImageScale = false;
    m_texture.modelScale.SetZero();
    m_texture.coordBox.Clear();
    m_texture.imageScaleI = m_texture.imageScaleJ = 0.0f;
    // Index -1 selects palette entry 0. No frame set is attached yet, so the setters'
    // notifications go nowhere.
    SetDefaults(-1);
}

// The record owns the part matrix and the filter item list, and it holds one reference on the
// texture image.
VTFrameSetPartAttributes::~VTFrameSetPartAttributes() {
    delete m_pMatrix;
    delete m_pNumericFilterItems;
    VTRefCountClass::Release(m_texture.image);
}

// Forwards a changed property ID to the owning frame set; with none attached, the change is only
// stored.
void VTFrameSetPartAttributes::Notify(int propertyID) {
    if (m_pFrameSet) m_pFrameSet->OnPartAttributeChanged(propertyID);
}

// Stores the float only when VTFuzzyEqual says it differs, so near-equal values neither overwrite
// the field nor notify. Returns whether the field changed.
bool VTFrameSetPartAttributes::ChangeFuzzy(float& field, float value, int propertyID) {
    if (VTFuzzyEqual(field, value)) return false;
    field = value;
    Notify(propertyID);
    return true;
}

void VTFrameSetPartAttributes::ChangeMaterialColor(VTColor& field, const VTColor& value, int propertyID) {
    Change(field, value, propertyID, true);
}

void VTFrameSetPartAttributes::ChangeMaterialByte(VTubyte& field, VTubyte value, int propertyID) {
    Change(field, value, propertyID, true);
}

// Each side's colour has its own property ID (front 16025 to 16030, back 16031 to 16036), so a
// listener can tell which side changed. The result is true whether or not the value changed.
bool VTFrameSetPartAttributes::SetAmbient(const VTColor& color, bool front) {
    if (front)
        ChangeMaterialColor(m_material.ambientFront, color, 16025);
    else
        ChangeMaterialColor(m_material.ambientBack, color, 16031);
    return true;
}

bool VTFrameSetPartAttributes::SetDiffuse(const VTColor& color, bool front) {
    if (front)
        ChangeMaterialColor(m_material.diffuseFront, color, 16026);
    else
        ChangeMaterialColor(m_material.diffuseBack, color, 16032);
    return true;
}

bool VTFrameSetPartAttributes::SetSpecular(const VTColor& color, bool front) {
    if (front)
        ChangeMaterialColor(m_material.specularFront, color, 16027);
    else
        ChangeMaterialColor(m_material.specularBack, color, 16033);
    return true;
}

bool VTFrameSetPartAttributes::SetEmissive(const VTColor& color, bool front) {
    if (front)
        ChangeMaterialColor(m_material.emissiveFront, color, 16028);
    else
        ChangeMaterialColor(m_material.emissiveBack, color, 16034);
    return true;
}

bool VTFrameSetPartAttributes::SetShininess(VTubyte shininess, bool front) {
    if (front)
        ChangeMaterialByte(m_material.shininessFront, shininess, 16029);
    else
        ChangeMaterialByte(m_material.shininessBack, shininess, 16035);
    return true;
}

bool VTFrameSetPartAttributes::SetAlpha(VTubyte alpha, bool front) {
    if (front)
        ChangeMaterialByte(m_material.alphaFront, alpha, 16030);
    else
        ChangeMaterialByte(m_material.alphaBack, alpha, 16036);
    return true;
}

// Sets front ambient and diffuse together, which sends two notifications; ApplyProperty maps ID
// 16056 here.
bool VTFrameSetPartAttributes::SetFrontColor(const VTColor& color) {
    SetAmbient(color, true);
    SetDiffuse(color, true);
    return true;
}

bool VTFrameSetPartAttributes::SetBackColor(const VTColor& color) {
    SetAmbient(color, false);
    SetDiffuse(color, false);
    return true;
}

// Both sides get the same ambient and diffuse colour; specular, emission, shininess and alpha are
// left as they are.
bool VTFrameSetPartAttributes::SetColor(const VTColor& color) {
    SetFrontColor(color);
    SetBackColor(color);
    return true;
}

bool VTFrameSetPartAttributes::SetTileFactor(float factor) {
    if (VTFuzzyEqual(m_texture.tileFactor, factor)) return false;
    if (factor > 0.0f) m_texture.tileFactor = factor;
    Notify(16105);
    return true;
}

// Takes the new reference before releasing the old one. Passing the same image again returns false
// and leaves the counts alone. Null clears the image.
bool VTFrameSetPartAttributes::SetTextureImage(VTRGBImage* image) {
    if (m_texture.image == image) return false;
    VTRefCountClass::AddRef(image);
    VTRefCountClass::Release(m_texture.image);
    m_texture.image = image;
    Notify(16106);
    return true;
}

// The box is compared exactly, not fuzzily. Min and max change together, and both IDs 16111 and
// 16112 are notified.
bool VTFrameSetPartAttributes::SetTextureCoordBox(const VTBoundingBox& box) {
    if (m_texture.coordBox.min == box.min && m_texture.coordBox.max == box.max) return false;
    m_texture.coordBox.min = box.min;
    m_texture.coordBox.max = box.max;
    Notify(16111);
    Notify(16112);
    return true;
}

// Both scales change as one pair and notify 16114 and 16115, which matches how the group code
// reads and writes them.
bool VTFrameSetPartAttributes::SetTextureImageScale(float scaleI, float scaleJ) {
    if (m_texture.imageScaleI == scaleI && m_texture.imageScaleJ == scaleJ) return false;
    m_texture.imageScaleI = scaleI;
    m_texture.imageScaleJ = scaleJ;
    Notify(16114);
    Notify(16115);
    return true;
}

// Mode 0 with both ranges spanning -1e30 to 1e30, and the item list freed.
void VTFrameSetPartAttributes::ResetNumericFilter() {
    m_iNumericFilterMode = 0;
    m_numericFilterRange[0].Set(-1e30f, 1e30f);
    m_numericFilterRange[1].Set(-1e30f, 1e30f);
    delete m_pNumericFilterItems;
    m_pNumericFilterItems = nullptr;
}

// Restores every attribute through its setter, so each real change notifies an attached frame set.
// The part index picks the palette colour for front ambient and diffuse. Back-side colours,
// shininess and alpha are not touched here.
void VTFrameSetPartAttributes::SetDefaults(int index) {
    VTColorUbyte paletteColor;
    VTGetDefaultPartColor(&paletteColor, index);
    const VTColor c(paletteColor);

    SetAmbient(c, true);
    SetDiffuse(c, true);
    SetSpecular(VTColor(0.4f, 0.4f, 0.4f), true);
    SetEmissive(VTColor(0.0f, 0.0f, 0.0f), true);
    SetShininess(10, true);
    SetAlpha(127, true);
    SetDifferentFrontAndBack(false);

    SetVisible(true);
    SetDrawStyle(SURFACE);
    SetDisplacements(false);
    SetTransformations(true);
    SetSmooth(false);
    SetMesh(false);
    SetDrawNormals(false);
    SetShowReferencedNodesOnly(true);
    SetNodeLabelType(0);
    SetElementLabelType(0);
    SetOutlineMesh(false);
    SetOutlineMeshPartColor(true);
    SetTransparent(false);
    SetLighting(true);
    SetPointSize(1);
    SetLineWidth(1);
    SetPolygonLineWidth(1);
    SetPolygonPointSize(1);
    SetPolygonStipple(99);
    SetLineStipple(0);
    SetMeshLineWidth(1);
    SetShrunkenElements(false);
    SetShrinkFactor(0.3f);
    SetShrunkenIncludeAll(false);
    SetExpandElements(true);
    // beamOffsetScale has no setter here, so it is written directly and sends no notification.
    // mergeEqualElementNodeValues further down is handled the same way.
    m_general.beamOffsetScale = 1.0f;
    SetHighlight(false);
    SetBackfaceCulling(false);
    SetVisualPriority(false);
    SetMinVisibleDistance(kUndefinedDistance);
    SetMaxVisibleDistance(kUndefinedDistance);
    SetPixelSizeCulling(true);

    SetTextureEnabled(false);
    SetEnvironmentMapping(false);
    SetTextureDecal(true);
    SetTextureFilterNearest(false);
    SetTextureWrapMode(VT_TEXTURE_WRAP_REPEAT);
    SetTileFactor(4.0f);
    // Releases any image the record holds.
    SetTextureImage(nullptr);
    SetTexturePlane(4);
    SetKeepTextureAspect(false);
    SetTextureModelScale(VTVector(1.0f, 1.0f, 1.0f));
    SetAutoModelScale(true);
    SetTextureCoordBox(VTBoundingBox(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
    SetAutoCoordBox(true);
    SetTextureImageScale(1.0f, 1.0f);
    SetAutoImageScale(true);

    SetDrawFringeColors(false);
    SetFringesType(FRINGES_AUTO);
    SetDrawNumericValues(false);
    SetNumericFringeColors(false);
    m_fringes.mergeEqualElementNodeValues = false;
    SetContourLines(false);
    SetContourMappingType(3);
    SetContourColorByScalar(false);
    SetContourLineWidth(1);
    SetContourSingleColor(VTColorUbyte(255, 255, 255));
    SetAllUndefinedColor(VTColorUbyte(150, 150, 150));

    SetDrawVectors(false);
    SetDrawVectorArrowHeads(true);

    // The numeric filter is cleared as part of the defaults.
    ResetNumericFilter();
}

// Copies the part and model IDs, all attribute groups and the matrix, but not the frame set link
// or the numeric filter. It sends no notifications, and a self-copy returns at once.
void VTFrameSetPartAttributes::CopyFrom(const VTFrameSetPartAttributes& other) {
    if (&other == this) return;
    m_iPartID = other.m_iPartID;
    m_iModelID = other.m_iModelID;
    m_general = other.m_general;
    // The revision is carried over and incremented rather than copied. For example, revision 5
    // becomes 6 whatever the source holds, so it always differs from its value before the copy.
    const int revision = m_material.revision;
    m_material = other.m_material;
    m_material.revision = revision + 1;
    // The image is shared: a reference of its own for this record.
    VTRGBImage* const image = m_texture.image;
    m_texture = other.m_texture;
    // The old image is released only after the new one gains a reference, so when both records
    // share one image its count never reaches zero midway.
    VTRefCountClass::AddRef(m_texture.image);
    VTRefCountClass::Release(image);
    m_fringes = other.m_fringes;
    m_vectors = other.m_vectors;
    // Makes a deep copy of the other record's matrix, or clears this one when the other has none.
    SetPartMatrix(other.m_pMatrix);
}

// With a null argument it only reports whether a matrix is set. Otherwise it copies the stored
// matrix and returns true, or writes the identity and returns false.
bool VTFrameSetPartAttributes::GetPartMatrix(VTMatrix4* matrix) const {
    if (!matrix) return m_pMatrix != nullptr;
    if (m_pMatrix) {
        *matrix = *m_pMatrix;
        return true;
    }
    matrix->SetIdentity();
    return false;
}

// Passing the stored pointer back returns true early; without that check, the matrix would be
// freed and then copied. Null clears the matrix. Otherwise a private copy is allocated, and if
// allocation fails the result of VTAllocError is returned.
bool VTFrameSetPartAttributes::SetPartMatrix(const VTMatrix4* matrix) {
    if (matrix == m_pMatrix) return true;
    delete m_pMatrix;
    m_pMatrix = nullptr;
    if (!matrix) return true;
    m_pMatrix = VTNew<VTMatrix4>(*matrix);
    if (!m_pMatrix) return VTAllocError("VTFrameSetPartAttributes::SetPartMatrix()", "VTOFrameSetPartAttributes", __LINE__);
    return true;
}

// Routes one property value to its setter by ID and returns the setter's result. When notHandled
// is given, it is set true only for an unknown ID or an image name that is not found.
bool VTFrameSetPartAttributes::ApplyProperty(const VTPropertyValue& value, bool* notHandled) {
    if (notHandled) *notHandled = false;
    // The colour is read once up front and is used only by the colour cases.
    const VTColor color(value.GetColor());
    switch (value.GetID()) {
        case 16001: return SetVisible(value.GetBool());
        case 16002: return SetDrawStyle(value.GetInt());
        case 16003: return SetDisplacements(value.GetBool());
        case 16004: return SetTransformations(value.GetBool());
        case 16005: return SetSmooth(value.GetBool());
        case 16006: return SetMesh(value.GetBool());
        case 16007: return SetDrawNormals(value.GetBool());
        case 16008: return SetShowReferencedNodesOnly(value.GetBool());
        case 16009: return SetNodeLabelType(value.GetInt());
        case 16010: return SetElementLabelType(value.GetInt());
        case 16011: return SetOutlineMesh(value.GetBool());
        case 16012: return SetOutlineMeshPartColor(value.GetBool());
        case 16013: return SetTransparent(value.GetBool());
        case 16014: return SetLighting(value.GetBool());
        case 16015: return SetPointSize(value.GetInt());
        case 16016: return SetLineWidth(value.GetInt());
        case 16017: return SetPolygonLineWidth(value.GetInt());
        case 16018: return SetPolygonPointSize(value.GetInt());
        case 16057: return SetPolygonStipple(value.GetInt());
        case 16058: return SetLineStipple(value.GetInt());
        case 16019: return SetMeshLineWidth(value.GetInt());
        case 16020: return SetShrunkenElements(value.GetBool());
        case 16021: return SetShrinkFactor(value.GetFloat());
        case 16022: return SetShrunkenIncludeAll(value.GetBool());
        case 16023: return SetExpandElements(value.GetBool());
        case 16024: return SetHighlight(value.GetBool());
        case 16050: return SetBackfaceCulling(value.GetBool());
        case 16051: return SetVisualPriority(value.GetBool());
        case 16053: return SetMinVisibleDistance(value.GetFloat());
        case 16054: return SetMaxVisibleDistance(value.GetFloat());
        case 16055: return SetPixelSizeCulling(value.GetBool());
        case 16025: return SetAmbient(color, true);
        case 16026: return SetDiffuse(color, true);
        case 16027: return SetSpecular(color, true);
        case 16028: return SetEmissive(color, true);
        // Shininess is clamped to 0..128 and alpha to 0..255 before narrowing to a byte. For
        // instance, 300 becomes 128 as shininess and 255 as alpha, and -5 becomes 0.
        case 16029: return SetShininess(ClampedByte(value.GetInt(), 128), true);
        case 16030: return SetAlpha(ClampedByte(value.GetInt(), 255), true);
        case 16031: return SetAmbient(color, false);
        case 16032: return SetDiffuse(color, false);
        case 16033: return SetSpecular(color, false);
        case 16034: return SetEmissive(color, false);
        case 16035: return SetShininess(ClampedByte(value.GetInt(), 128), false);
        case 16036: return SetAlpha(ClampedByte(value.GetInt(), 255), false);
        case 16037: return SetDifferentFrontAndBack(value.GetBool());
        // ID 16056 sets front ambient and diffuse only.
        case 16056: return SetFrontColor(color);
        case 16038: return SetDrawFringeColors(value.GetBool());
        case 16039: return SetFringesType(value.GetInt());
        case 16040: return SetDrawNumericValues(value.GetBool());
        case 16041: return SetNumericFringeColors(value.GetBool());
        case 16042: return SetContourLines(value.GetBool());
        case 16043: return SetContourMappingType(value.GetInt());
        case 16044: return SetContourColorByScalar(value.GetBool());
        case 16045: return SetContourLineWidth(value.GetInt());
        case 16046: return SetContourSingleColor(value.GetColor());
        case 16047: return SetAllUndefinedColor(value.GetColor());
        case 16048: return SetDrawVectors(value.GetBool());
        case 16049: return SetDrawVectorArrowHeads(value.GetBool());
        case 16052: return SetVectorsNodeAverage(value.GetBool());
        case 16100: return SetTextureEnabled(value.GetBool());
        case 16101: return SetEnvironmentMapping(value.GetBool());
        case 16102: return SetTextureDecal(value.GetBool());
        case 16103: return SetTextureFilterNearest(value.GetBool());
        case 16104: return SetTextureTile(value.GetBool());
        case 16105: return SetTileFactor(value.GetFloat());
        case 16106: {
            // The image of that name among the engine's images.
            const VTDataManager* data = m_pFrameSet ? m_pFrameSet->GetDataManager() : nullptr;
            const VTDataImageManager* images = data ? data->GetImageManager() : nullptr;
            VTRGBImage* image = images ? images->FindImageByName(value.GetString()) : nullptr;
            // A missing frame set, data manager or image leaves the texture unchanged and marks
            // the property as not handled.
            if (image) return SetTextureImage(image);
            if (notHandled) *notHandled = true;
            return false;
        }
        case 16107: return SetTexturePlane(value.GetInt());
        case 16108: return SetKeepTextureAspect(value.GetBool());
        case 16109: return SetTextureModelScale(value.GetVector());
        case 16110: return SetAutoModelScale(value.GetBool());
        case 16113: return SetAutoCoordBox(value.GetBool());
        case 16116: return SetAutoImageScale(value.GetBool());
        default:
            // 16111, 16112, 16114 and 16115 come only with their pair
            // through ApplyPropertyGroup.
            if (notHandled) *notHandled = true;
            return false;
    }
}

// Stamps the ID on value and then stores the field for that ID; each case uses the comma operator
// to set the value and return true. Unknown IDs, including the four pair IDs, return false after
// the ID is set.
bool VTFrameSetPartAttributes::GetProperty(int propertyID, VTPropertyValue* value) const {
    if (!value) return false;
    value->SetID(propertyID);
    const Material& m = m_material;
    switch (propertyID) {
        case 16001: return value->SetBool(m_general.visible), true;
        case 16002: return value->SetInt(m_general.drawStyle), true;
        case 16003: return value->SetBool(m_general.displacements), true;
        case 16004: return value->SetBool(m_general.transformations), true;
        case 16005: return value->SetBool(m_general.smooth), true;
        case 16006: return value->SetBool(m_general.mesh), true;
        case 16007: return value->SetBool(m_general.drawNormals), true;
        case 16008: return value->SetBool(m_general.showReferencedNodesOnly), true;
        case 16009: return value->SetInt(m_general.nodeLabelType), true;
        case 16010: return value->SetInt(m_general.elementLabelType), true;
        case 16011: return value->SetBool(m_general.outlineMesh), true;
        case 16012: return value->SetBool(m_general.outlineMeshPartColor), true;
        case 16013: return value->SetBool(m_general.transparent), true;
        case 16014: return value->SetBool(m_general.lighting), true;
        case 16015: return value->SetInt(m_general.pointSize), true;
        case 16016: return value->SetInt(m_general.lineWidth), true;
        case 16017: return value->SetInt(m_general.polygonLineWidth), true;
        case 16018: return value->SetInt(m_general.polygonPointSize), true;
        case 16057: return value->SetInt(m_general.polygonStipple), true;
        case 16058: return value->SetInt(m_general.lineStipple), true;
        case 16019: return value->SetInt(m_general.meshLineWidth), true;
        case 16020: return value->SetBool(m_general.shrunkenElements), true;
        case 16021: return value->SetFloat(m_general.shrinkFactor), true;
        case 16022: return value->SetBool(m_general.shrunkenIncludeAll), true;
        case 16023: return value->SetBool(m_general.expandElements), true;
        case 16024: return value->SetBool(m_general.highlight), true;
        case 16050: return value->SetBool(m_general.backfaceCulling), true;
        case 16051: return value->SetBool(m_general.visualPriority), true;
        case 16053: return value->SetFloat(m_general.minVisibleDistance), true;
        case 16054: return value->SetFloat(m_general.maxVisibleDistance), true;
        case 16055: return value->SetBool(m_general.pixelSizeCulling), true;
        // Material colours are kept as VTColor and reported as byte colours through ToUbyte.
        case 16025: return value->SetColor(m.ambientFront.ToUbyte()), true;
        case 16026: return value->SetColor(m.diffuseFront.ToUbyte()), true;
        case 16027: return value->SetColor(m.specularFront.ToUbyte()), true;
        case 16028: return value->SetColor(m.emissiveFront.ToUbyte()), true;
        case 16029: return value->SetInt(m.shininessFront), true;
        case 16030: return value->SetInt(m.alphaFront), true;
        case 16031: return value->SetColor(m.ambientBack.ToUbyte()), true;
        case 16032: return value->SetColor(m.diffuseBack.ToUbyte()), true;
        case 16033: return value->SetColor(m.specularBack.ToUbyte()), true;
        case 16034: return value->SetColor(m.emissiveBack.ToUbyte()), true;
        case 16035: return value->SetInt(m.shininessBack), true;
        case 16036: return value->SetInt(m.alphaBack), true;
        case 16037: return value->SetBool(m.differentFrontAndBack), true;
        case 16038: return value->SetBool(m_fringes.drawFringeColors), true;
        case 16039: return value->SetInt(m_fringes.fringesType), true;
        case 16040: return value->SetBool(m_fringes.numericValues), true;
        case 16041: return value->SetBool(m_fringes.numericFringeColors), true;
        case 16042: return value->SetBool(m_fringes.contourLines), true;
        case 16043: return value->SetInt(m_fringes.contourMappingType), true;
        case 16044: return value->SetBool(m_fringes.contourColorByScalar), true;
        case 16045: return value->SetInt(m_fringes.contourLineWidth), true;
        case 16046: return value->SetColor(m_fringes.contourSingleColor), true;
        case 16047: return value->SetColor(m_fringes.allUndefinedColor), true;
        case 16048: return value->SetBool(m_vectors.drawVectors), true;
        case 16049: return value->SetBool(m_vectors.drawArrowHeads), true;
        case 16052: return value->SetBool(m_vectors.nodeAverage), true;
        case 16100: return value->SetBool(m_texture.enabled), true;
        case 16101: return value->SetBool(m_texture.environmentMapping), true;
        case 16102: return value->SetBool(m_texture.decal), true;
        case 16103: return value->SetBool(m_texture.filterNearest), true;
        // Reported as true only when the wrap mode is VT_TEXTURE_WRAP_REPEAT.
        case 16104: return value->SetBool(m_texture.wrapMode == VT_TEXTURE_WRAP_REPEAT), true;
        case 16105: return value->SetFloat(m_texture.tileFactor), true;
        // The image's name, or an empty VTString when no image is set.
        case 16106: return value->SetString(m_texture.image ? m_texture.image->GetName() : VTString()), true;
        case 16107: return value->SetInt(m_texture.plane), true;
        case 16108: return value->SetBool(m_texture.keepAspect), true;
        case 16109: return value->SetVector(m_texture.modelScale), true;
        case 16110: return value->SetBool(m_texture.autoModelScale), true;
        case 16113: return value->SetBool(m_texture.autoCoordBox), true;
        case 16116: return value->SetBool(m_texture.autoImageScale), true;
        default: return false;
    }
}

// Applies each property in turn, skipping null entries and ignoring unhandled IDs, then sets the
// coord box and image scale as pairs. Each pair member falls back to its current value, so a group
// holding only 16111 moves the box minimum and keeps the maximum. The result is always true.
bool VTFrameSetPartAttributes::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (value) ApplyProperty(*value, nullptr);
    }
    VTBoundingBox box(m_texture.coordBox);
    box.min = group.GetVector(16111, m_texture.coordBox.min);
    box.max = group.GetVector(16112, m_texture.coordBox.max);
    // Setting each pair once sends its two notifications together, and only when something
    // changed.
    SetTextureCoordBox(box);
    SetTextureImageScale(group.GetFloat(16114, m_texture.imageScaleI), group.GetFloat(16115, m_texture.imageScaleJ));
    return true;
}

// Tags the group as part attributes. When the group has room for four user IDs, it writes the
// frame set ID, part type, model ID and part ID into them. It then writes every ID of kGroupOrder
// in that order and always returns true.
bool VTFrameSetPartAttributes::GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID, int partType) const {
    group.SetClassType(VT_CT_PART_ATTRIBUTES);
    if (group.GetNumUserIDs() >= 4) {
        group.SetUserID(0, frameSetID);
        group.SetUserID(1, partType);
        group.SetUserID(2, m_iModelID);
        group.SetUserID(3, m_iPartID);
    }
    // One scratch value is reused for every ID, since GetProperty resets its ID on each call.
    VTPropertyValue value(-1);
    for (int id : kGroupOrder) {
        switch (id) {
            // The four pair IDs have no GetProperty case, so they are written straight from the
            // texture fields.
            case 16111: group.SetVector(id, m_texture.coordBox.min); break;
            case 16112: group.SetVector(id, m_texture.coordBox.max); break;
            case 16114: group.SetFloat(id, m_texture.imageScaleI); break;
            case 16115: group.SetFloat(id, m_texture.imageScaleJ); break;
            default:
                if (GetProperty(id, &value)) {
                    // The value is copied into the group's entry for that ID, which is created
                    // when absent; a null entry is skipped.
                    VTPropertyValue* stored = group.AddCreateProperty(id, true);
                    if (stored) *stored = value;
                }
                break;
        }
    }
    return true;
}
