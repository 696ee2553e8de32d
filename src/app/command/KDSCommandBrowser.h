// The pop-up list of the catalogue's commands by category: first the
// categories, then the commands of the one chosen. Choosing a command hides
// the list and reports the command's id, so that the editor can insert it.
#pragma once

#include <QListWidget>

#include "VTODefs.h"

class QListWidgetItem;
class KDSCommandTableManager;

class KDSCommandBrowser : public QListWidget {
    Q_OBJECT

public:
    explicit KDSCommandBrowser(QWidget* parent);
    ~KDSCommandBrowser() override;

    void SetCommandTableManager(KDSCommandTableManager* manager) { m_pManager = manager; }
    KDSCommandTableManager* GetCommandTableManager() const { return m_pManager; }
    // Lists the categories.
    void ShowCategories();
    // Lists the commands of a category.
    void ShowCategory(int index);
    // The category whose commands are listed; -1 while the categories are.
    int GetShownCategory() const { return m_iShownCategory; }

signals:
    void CommandSelected(VTint id);

public slots:
    void slot_itemActivated();

protected:
    // Escape hides the list, Backspace goes back to the categories.
    void keyPressEvent(QKeyEvent* event) override;

private:
    KDSCommandTableManager* m_pManager;
    int m_iShownCategory;
};
