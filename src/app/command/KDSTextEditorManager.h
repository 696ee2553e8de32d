// The page stack of the text editor window: one KDSTextEditor per file, in
// the order added. A page's title is its file name with the path, or
// "[untitled<n>]" with a number that is never used twice in a run.
#pragma once

#include <QFont>
#include <QList>
#include <QStackedWidget>
#include <QStringList>

class KDSTextEditor;

class KDSTextEditorManager : public QStackedWidget {
    Q_OBJECT

public:
    explicit KDSTextEditorManager(QWidget* parent = nullptr);
    // Asks about every modified page (Yes or No) before the pages go.
    ~KDSTextEditorManager() override;

    // Watches the widget's end and appends it as a page.
    virtual void AddEditor(QWidget* widget);
    // Removes the page, deleting the widget when asked.
    virtual void RemoveEditor(QWidget* widget, bool deleteWidget);
    virtual void SetCurrentIndex(int index);
    virtual void SetCurrentEditor(QWidget* widget);
    // A new page titled with the name, or "[untitled<n>]" for a blank name,
    // shown at once. True.
    virtual bool NewFile(const QString& name);
    // Saves the shown page (asking for a name with `saveAs`).
    virtual void SaveCurrent(bool saveAs);
    // Opens the file in a new page; a blank path is asked for. False, with no
    // page and no message, when none is chosen or the file cannot be read.
    virtual bool OpenFile(const QString& path);
    // Closes the shown page, asking to save it when modified; the page stays
    // when the user cancels or the save fails.
    virtual void CloseCurrent();
    // Closes every page in order, asking about each modified one; with
    // `offerCancel` a Cancel (or a failed save) stops, keeping that page and
    // the ones after it. True when all pages went.
    virtual bool CloseAll(bool offerCancel);
    // Saves the page; on success its title becomes its file name.
    virtual bool SaveEditor(KDSTextEditor* editor, bool saveAs);
    // Asks whether to save a modified page and saves after Yes. False when
    // not modified, after No, and after Cancel or a save that failed (both
    // set `cancelled` when given; without it there is no Cancel button).
    virtual bool QuerySave(KDSTextEditor* editor, bool* cancelled);
    // Shows the last page; false when there is none.
    virtual bool ShowLastEditor();

    QStringList GetTitles() const;
    QList<KDSTextEditor*> GetEditors() const;
    KDSTextEditor* GetCurrentEditor() const;
    // The shown page's font, or the editors' default.
    QFont GetCurrentFont() const;
    void SetFontOfAll(const QFont& font);
    void FocusCurrent();

    // The title of a page.
    static QString GetTitle(const QWidget* page);

signals:
    void NumEditorsChanged();
    void VisibleEditorChanged(const QWidget* widget);
    void CurrentEditorTitleChanged(const QString& title);

public slots:
    virtual void SlotWidgetDestroyed(QObject* object);
    virtual void SlotSaveContents(KDSTextEditor* editor);
};
