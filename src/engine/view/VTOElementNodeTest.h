// The node test of element selection: the caller's object that decides from
// an element's (or an element face's) nodes whether the element is selected,
// for instance whether the nodes lie inside a rubber-band rectangle.
#pragma once

class VTVectorArray;

class VTElementNodeTest {
public:
    virtual ~VTElementNodeTest() {}

    // True when the nodes piNodes[0 .. iNumNodes-1] (indices into the part's
    // coordinates) pass the test.
    virtual bool TestNodes(const VTVectorArray& coordinates, const int* piNodes, int iNumNodes) = 0;
};
