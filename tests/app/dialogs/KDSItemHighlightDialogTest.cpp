// "Highlight Element" and "Highlight Node": the sortable list of the
// document's items, the ID field and its validator, and the display
// commands the buttons and the auto highlight send.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QApplication>
#include <QKeyEvent>
#include <QTreeView>
#include <string>
#include <vector>

#include "KDSElementHighlightDialog.h"
#include "KDSFrameSet.h"
#include "KDSIndexAndIdListModel.h"
#include "KDSMainWindow.h"
#include "KDSNodeHighlightDialog.h"
#include "KDSProject.h"
#include "ShellTestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace highlightdialogtest {

// HighlightDialogsListSortAndChooseByID depends on this fixture's contents: its elements, in index
// order, carry IDs 10, 9 and 100, and its nodes carry IDs 1 to 4.
const std::string kIdsModel = std::string(VORN_DIALOG_FIXTURES) + "/highlight-ids.raf";

// A key press and release as the keyboard sends them.
void HighlightKey(QWidget* widget, int key, const QString& text = QString()) {
    // Both events go through sendEvent, so they are handled before the call returns. The text
    // argument is what a line edit would insert and what its validator checks. Arrow keys need
    // none.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Looks the child up by object name and type. Callers use the result without a null check, so
// these names must match the dialog's widgets.
template <class T>
T* HighlightChild(QDialog* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// The column of the tree's rows as shown, top to bottom.
std::vector<int> HighlightColumn(QTreeView* tree, int column) {
    // Reads through the view's model, which may be a sort proxy, so the values come out in the
    // order shown after sorting. A null model gives an empty vector.
    std::vector<int> values;
    QAbstractItemModel* model = tree->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        values.push_back(model->data(model->index(row, column)).toInt());
    return values;
}

struct HighlightApp : WindowApp {
    // Opens the dialog through the window's slot, then fetches it by class name. qobject_cast
    // yields null if nothing of that type is registered.
    KDSElementHighlightDialog* Elements() {
        Invoke("SlotHighlightElement");
        return qobject_cast<KDSElementHighlightDialog*>(window->GetModelessDialog("KDSElementHighlightDialog"));
    }
    KDSNodeHighlightDialog* Nodes() {
        Invoke("SlotHighlightNode");
        return qobject_cast<KDSNodeHighlightDialog*>(window->GetModelessDialog("KDSNodeHighlightDialog"));
    }
    // Empties both line lists so the next assertions see only what the following action reported.
    void Clear() {
        lines.messages.clear();
        lines.errors.clear();
    }
};

}  // namespace highlightdialogtest

using highlightdialogtest::HighlightChild;
using highlightdialogtest::HighlightColumn;
using highlightdialogtest::HighlightApp;
using highlightdialogtest::HighlightKey;

// Row 1 holds index 2 and ID 9 as ints in the display and edit roles. A valid parent has no rows,
// so the list is flat. Header text depends only on the section, whatever the orientation.
TEST_F(ShellTest, HighlightListModelGivesIndexAndIdAsNumbers) {
    KDSIndexAndIdListModel model(QList<int>() << 1 << 2, QList<int>() << 10 << 9, nullptr);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)), QVariant(2));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole), QVariant(9));
    EXPECT_EQ(model.data(model.index(1, 1)).type(), QVariant::Int);
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal), QVariant("Index"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical), QVariant("ID"));
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

// The lists never reach past a short ID array, whatever count the
// document gives.
TEST_F(ShellTest, HighlightItemListsStopAtTheShorterOfCountAndArray) {
    // Only the first min(count, length) IDs are listed. For example, count 5 with a 3-entry array
    // gives 10, 9, 100, while count -1 or a null array gives nothing.
    const int ids[3] = {10, 9, 100};
    const struct {
        int count;
        const int* ids;
        int length;
        std::vector<int> expected;
    } cases[] = {
        {3, ids, 3, {10, 9, 100}},
        {5, ids, 3, {10, 9, 100}},
        {2, ids, 3, {10, 9}},
        {0, ids, 3, {}},
        {-1, ids, 3, {}},
        {3, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        QList<int> indices, idList;
        KDSItemHighlightDialog::MakeItemLists(c.count, c.ids, c.length, &indices, &idList);
        std::vector<int> got(idList.begin(), idList.end());
        EXPECT_EQ(got, c.expected) << c.count;
        ASSERT_EQ(indices.size(), idList.size());
        // Indices are 1-based positions in the list, whatever the IDs are.
        for (int i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], i + 1);
    }
}

TEST_F(ShellTest, HighlightDialogWithoutItemsHasAnEmptyTreeAndWorkingButtons) {
    HighlightApp app;
    ASSERT_TRUE(app.OpenSample());
    // No items (nothing collected): no model, and the field and buttons
    // still work.
    KDSElementHighlightDialog empty(app.window.get());
    QTreeView* tree = HighlightChild<QTreeView>(&empty, "m_pTreeView");
    EXPECT_EQ(tree->model(), nullptr);
    EXPECT_EQ(empty.GetListModel(), nullptr);
    QLineEdit* edit = HighlightChild<QLineEdit>(&empty, "m_pEditItemID");
    QPushButton* highlight = HighlightChild<QPushButton>(&empty, "m_pBtnHighlight");
    EXPECT_FALSE(highlight->isEnabled());
    edit->setText("101");
    EXPECT_TRUE(highlight->isEnabled());
    app.Clear();
    // Highlight and then Remove each send their command, and the two messages arrive in click
    // order.
    highlight->click();
    HighlightChild<QPushButton>(&empty, "m_pBtnRemoveHighlight")->click();
    EXPECT_EQ(app.lines.messages, (std::vector<std::string>{"Master element with ID 101 is highlighted.",
                                                            "No master element is currently highlighted."}));
}

TEST_F(ShellTest, HighlightDialogsListSortAndChooseByID) {
    HighlightApp app;
    ASSERT_TRUE(app.OpenCopy(highlightdialogtest::kIdsModel, "ids.raf"));
    KDSElementHighlightDialog* dialog = app.Elements();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Highlight Element");
    EXPECT_EQ(HighlightChild<QGroupBox>(dialog, "m_pGBItems")->title(), "Elements");
    EXPECT_EQ(HighlightChild<QLabel>(dialog, "m_pLabelItemID")->text(), "Element ID :");
    QTreeView* tree = HighlightChild<QTreeView>(dialog, "m_pTreeView");
    QLineEdit* edit = HighlightChild<QLineEdit>(dialog, "m_pEditItemID");
    QPushButton* highlight = HighlightChild<QPushButton>(dialog, "m_pBtnHighlight");

    // By index at first; the headers sort numerically.
    EXPECT_EQ(HighlightColumn(tree, 0), (std::vector<int>{1, 2, 3}));
    // Rows start in index order, so the IDs read 10, 9, 100.
    EXPECT_EQ(HighlightColumn(tree, 1), (std::vector<int>{10, 9, 100}));
    tree->header()->setSortIndicator(1, Qt::AscendingOrder);
    // Sorting the ID column gives 9, 10, 100 and not 10, 100, 9. This shows the model hands out
    // ints rather than strings.
    EXPECT_EQ(HighlightColumn(tree, 1), (std::vector<int>{9, 10, 100}));
    tree->header()->setSortIndicator(0, Qt::AscendingOrder);
    EXPECT_EQ(HighlightColumn(tree, 1), (std::vector<int>{10, 9, 100}));

    // Choosing a row writes its ID, not its index, and enables Highlight.
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(highlight->isEnabled());
    // After re-sorting by index, row 2 is index 3, whose ID is 100.
    tree->setCurrentIndex(tree->model()->index(2, 0));
    EXPECT_EQ(edit->text(), "100");
    EXPECT_TRUE(highlight->isEnabled());
    app.Clear();
    highlight->click();
    EXPECT_EQ(app.lines.messages, std::vector<std::string>{"Master element with ID 100 is highlighted."});
    EXPECT_EQ(KDSGetCurrentFrameSet()->GetHighlightElementId(), 100);

    // A letter is refused; an empty field disables Highlight.
    HighlightKey(edit, Qt::Key_X, "x");
    // The validator rejects the letter, so the text is unchanged.
    EXPECT_EQ(edit->text(), "100");
    edit->clear();
    EXPECT_FALSE(highlight->isEnabled());
    HighlightKey(edit, Qt::Key_X, "x");
    EXPECT_EQ(edit->text(), "");
    EXPECT_FALSE(highlight->isEnabled());
    // A digit typed into the empty field is accepted and enables Highlight again.
    HighlightKey(edit, Qt::Key_9, "9");
    EXPECT_TRUE(highlight->isEnabled());
    edit->clear();
    EXPECT_FALSE(highlight->isEnabled());
    // Typing never moves the list.
    EXPECT_EQ(tree->currentIndex().row(), 2);

    // Auto highlight: moving through the list with the arrow keys
    // highlights each row.
    HighlightChild<QCheckBox>(dialog, "m_pCheckAuto")->setChecked(true);
    // The starting row is set before the lines are cleared, so any highlight it causes is not
    // counted. From row 0 (ID 10), Down reaches ID 9, Down reaches ID 100, and Up returns to ID 9.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    app.Clear();
    tree->setFocus();
    HighlightKey(tree, Qt::Key_Down);
    HighlightKey(tree, Qt::Key_Down);
    HighlightKey(tree, Qt::Key_Up);
    EXPECT_EQ(app.lines.messages, (std::vector<std::string>{"Master element with ID 9 is highlighted.",
                                                            "Master element with ID 100 is highlighted.",
                                                            "Master element with ID 9 is highlighted."}));

    // The node dialog: its captions and its own command.
    KDSNodeHighlightDialog* nodes = app.Nodes();
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->windowTitle(), "Highlight Node");
    EXPECT_EQ(HighlightChild<QGroupBox>(nodes, "m_pGBItems")->title(), "Nodes");
    EXPECT_EQ(HighlightChild<QLabel>(nodes, "m_pLabelItemID")->text(), "Node ID :");
    // The node dialog lists its own items, the four node IDs 1 to 4, independently of the element
    // dialog.
    EXPECT_EQ(HighlightColumn(HighlightChild<QTreeView>(nodes, "m_pTreeView"), 1), (std::vector<int>{1, 2, 3, 4}));
    HighlightChild<QLineEdit>(nodes, "m_pEditItemID")->setText("3");
    app.Clear();
    HighlightChild<QPushButton>(nodes, "m_pBtnHighlight")->click();
    HighlightChild<QPushButton>(nodes, "m_pBtnRemoveHighlight")->click();
    EXPECT_EQ(app.lines.messages, (std::vector<std::string>{"Master node with ID 3 is highlighted.",
                                                            "No master node is currently highlighted."}));
    // Removing the node highlight leaves no node index, which is stored as -1.
    EXPECT_EQ(KDSGetCurrentFrameSet()->GetHighlightNodeIndex(), -1);

    // Element removal through its own command.
    app.Clear();
    // The element dialog's Remove button sends the element command, not the node one.
    HighlightChild<QPushButton>(dialog, "m_pBtnRemoveHighlight")->click();
    EXPECT_EQ(app.lines.messages, std::vector<std::string>{"No master element is currently highlighted."});

    // Close hides; another file removes both dialogs, and the next use
    // lists the new model's items.
    HighlightChild<QPushButton>(dialog, "m_pBtnClose")->click();
    EXPECT_FALSE(dialog->isVisible());
    // Opening another file unregisters both modeless dialogs. From here on the test uses only the
    // fresh pointer that Elements() returns.
    ASSERT_TRUE(app.OpenSample());
    EXPECT_EQ(app.window->GetModelessDialog("KDSElementHighlightDialog"), nullptr);
    EXPECT_EQ(app.window->GetModelessDialog("KDSNodeHighlightDialog"), nullptr);
    KDSElementHighlightDialog* next = app.Elements();
    ASSERT_NE(next, nullptr);
    // The new dialog's list is built from the new project, one row per element.
    EXPECT_EQ(HighlightChild<QTreeView>(next, "m_pTreeView")->model()->rowCount(), KDSGetCurrentProject()->GetElementCount());
}
