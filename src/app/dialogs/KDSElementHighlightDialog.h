// "Highlight Element": the item highlight dialog for the master elements of
// the document; it highlights through "display highlightelement".
#pragma once

#include "KDSItemHighlightDialog.h"

class KDSElementHighlightDialog : public KDSItemHighlightDialog {
    Q_OBJECT

public:
    explicit KDSElementHighlightDialog(QWidget* parent);

    void HighlightItem() override;
    void RemoveHighlight() override;

    // Fills the list from the current document's elements.
    void CollectElementIDs();
};
