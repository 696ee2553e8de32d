// "Highlight Node": the item highlight dialog for the master nodes of
// the document; it highlights through "display highlightnode".
#pragma once

#include "KDSItemHighlightDialog.h"

class KDSNodeHighlightDialog : public KDSItemHighlightDialog {
    Q_OBJECT

public:
    explicit KDSNodeHighlightDialog(QWidget* parent);

    void HighlightItem() override;
    void RemoveHighlight() override;

    // Fills the list from the current document's nodes.
    void CollectNodeIDs();
};
