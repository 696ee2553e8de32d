// The user labels of the document, read from label files. The document owns
// one when labels were loaded.
#pragma once

class KDSLabelManager {
public:
    virtual ~KDSLabelManager() {}
};
