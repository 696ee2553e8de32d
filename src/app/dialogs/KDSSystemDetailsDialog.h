// The system details dialog opened from the about box. So far it shows the
// information line it is given: a heading and a text, both hidden when
// either is blank.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class VTRenderContext;

class KDSSystemDetailsDialog : public QDialog {
    Q_OBJECT

public:
    KDSSystemDetailsDialog(VTRenderContext* renderContext, QWidget* parent);
    ~KDSSystemDetailsDialog() override;

    void SetInfoText(const QString& heading, const QString& text);
    VTRenderContext* GetRenderContext() const { return m_pRenderContext; }
    QString GetInfoHeading() const;
    QString GetInfoText() const;

private:
    VTRenderContext* m_pRenderContext;
    QLabel* m_pInfoHeading;
    QLabel* m_pInfoText;
};
