// The block classes that the block factory makes. Each is framed as the
// unknown block frames its block (positions, header and data sizes, the end
// marker checked) until its own first pass, reader and writer are built in
// its place.
#pragma once

#include "VTOVTFBlock.h"

// The node block (*NODES).
class VTFNodeBlock : public VTFUnknownBlock {
public:
    VTFNodeBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 0, "VTFNodeBlock") {}
};

// The colour, material and description blocks.
class VTFColorBlock : public VTFUnknownBlock {
public:
    VTFColorBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 2, "VTFColorBlock") {}
};
class VTFMaterialBlock : public VTFUnknownBlock {
public:
    VTFMaterialBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 3, "VTFMaterialBlock") {}
};
class VTFDescriptionBlock : public VTFUnknownBlock {
public:
    VTFDescriptionBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 4, "VTFDescriptionBlock") {}
};

// The indexed-face-set block.
class VTFIndexedFaceSetBlock : public VTFUnknownBlock {
public:
    VTFIndexedFaceSetBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 5, "VTFIndexedFaceSetBlock") {}
};

// The element block.
class VTFElementBlock : public VTFUnknownBlock {
public:
    VTFElementBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 6, "VTFElementBlock") {}
};

// The DArire step blocks: geometry, scalar, vector, position result,
// transformation and displacement.
class VTFDArireGeometryBlock : public VTFUnknownBlock {
public:
    VTFDArireGeometryBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 7, "VTFDArireGeometryBlock") {}
};
class VTFDArireScalarBlock : public VTFUnknownBlock {
public:
    VTFDArireScalarBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 9, "VTFDArireScalarBlock") {}
};
class VTFDArireVectorBlock : public VTFUnknownBlock {
public:
    VTFDArireVectorBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 10, "VTFDArireVectorBlock") {}
};
class VTFDArirePositionResultBlock : public VTFUnknownBlock {
public:
    VTFDArirePositionResultBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 23, "VTFDArirePositionResultBlock") {}
};
class VTFDArireTransformationBlock : public VTFUnknownBlock {
public:
    VTFDArireTransformationBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 26, "VTFDArireTransformationBlock") {}
};
class VTFDArireDisplacementBlock : public VTFUnknownBlock {
public:
    VTFDArireDisplacementBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 31, "VTFDArireDisplacementBlock") {}
};

// The result block.
class VTFResultBlock : public VTFUnknownBlock {
public:
    VTFResultBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 8, "VTFResultBlock") {}
};

// The visibility and transformations blocks.
class VTFDArireVisibilityBlock : public VTFUnknownBlock {
public:
    VTFDArireVisibilityBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 11, "VTFDArireVisibilityBlock") {}
};
class VTFTransformationBlock : public VTFUnknownBlock {
public:
    VTFTransformationBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 12, "VTFTransformationBlock") {}
};

// The viewpoint and DArire command blocks.
class VTFViewpointBlock : public VTFUnknownBlock {
public:
    VTFViewpointBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 13, "VTFViewpointBlock") {}
};
class VTFDArireCommandBlock : public VTFUnknownBlock {
public:
    VTFDArireCommandBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 14, "VTFDArireCommandBlock") {}
};

// The 2D plot series and plot data blocks.
class VTF2DPlotSeriesBlock : public VTFUnknownBlock {
public:
    VTF2DPlotSeriesBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 15, "VTF2DPlotSeriesBlock") {}
};
class VTF2DPlotDataBlock : public VTFUnknownBlock {
public:
    VTF2DPlotDataBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 33, "VTF2DPlotDataBlock") {}
};

// The texture, user and internal-string blocks.
class VTFTextureBlock : public VTFUnknownBlock {
public:
    VTFTextureBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 19, "VTFTextureBlock") {}
};
class VTFUserBlock : public VTFUnknownBlock {
public:
    VTFUserBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 20, "VTFBlock") {}
};
class VTFInternalStringBlock : public VTFUnknownBlock {
public:
    VTFInternalStringBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 21, "VTFBlock") {}
};

// The position-result and transformation-result blocks.
class VTFPositionResultBlock : public VTFUnknownBlock {
public:
    VTFPositionResultBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 22, "VTFPositionResultBlock") {}
};
class VTFTransformationResultBlock : public VTFUnknownBlock {
public:
    VTFTransformationResultBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 25, "VTFTransformationResultBlock") {}
};

// The cross-sections and directions blocks.
class VTFCrossections : public VTFUnknownBlock {
public:
    VTFCrossections(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 27, "VTFCrossections") {}
};
class VTFDirections : public VTFUnknownBlock {
public:
    VTFDirections(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 28, "VTFDirections") {}
};

// The properties block (type 29 for "*PROPERTIES" and "*PROPERTIES_NEW")
// and the element-properties block.
class VTFPropertiesBlock : public VTFUnknownBlock {
public:
    VTFPropertiesBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 29, "VTFPropertiesBlock") {}
};
class VTFElementPropertiesBlock : public VTFUnknownBlock {
public:
    VTFElementPropertiesBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 34, "VTFElementPropertiesBlock") {}
};

// The state-info and set blocks.
class VTFDArireStateInfoBlock : public VTFUnknownBlock {
public:
    VTFDArireStateInfoBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 30, "VTFDArireStateInfoBlock") {}
};
class VTFSetBlock : public VTFUnknownBlock {
public:
    VTFSetBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 32, "VTFSetBlock") {}
};
