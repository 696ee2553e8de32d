// The surface polygons of every element of the document, in polygon order,
// made in one pass over the polygons' element numbers.
#pragma once

#include <vector>

class KDSElementPolygons {
public:
    // From the element number (1-based; entry 2 p of the array) of every
    // polygon p; numbers outside 1 .. elementCount belong to no element.
    // False without memory (the map is then empty).
    bool Build(const int* polygonElements, int polygonCount, int elementCount);
    bool IsBuilt() const { return !m_start.empty(); }
    void Clear();
    // The polygons of element number `element` are [Begin, End); none for a
    // number outside the elements.
    const int* Begin(int element) const;
    const int* End(int element) const;

private:
    std::vector<int> m_start;
    std::vector<int> m_polygons;
};
