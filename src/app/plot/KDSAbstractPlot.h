// The base of the plot windows: its kind (0 history, 1 dynamic, 2 material
// model, 3 verification), its title and axis titles, and the image and text
// export. So far the curves are kept, not drawn: the plot's text export
// lists them.
#pragma once

#include <QWidget>

#include "KDSCurveData.h"
#include "KDSCurveList.h"
#include "VTOString.h"

class KDSAbstractPlot : public QWidget {
    Q_OBJECT

public:
    enum { KIND_HISTORY = 0, KIND_DYNAMIC = 1, KIND_MATERIAL = 2, KIND_VERIFICATION = 3 };

    KDSAbstractPlot(int kind, QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KDSAbstractPlot() override;

    int GetPlotKind() const { return m_kind; }
    virtual void SetPlotTitle(const VTString& title);
    const VTString& GetPlotTitle() const { return m_title; }
    const VTString& GetXAxisTitle() const { return m_xTitle; }
    const VTString& GetYAxisTitle() const { return m_yTitle; }

    // The text export: the title, the axis titles and every curve's points,
    // one "x<TAB>y" line each.
    virtual void GetPlotAsText(VTString& text) const;
    // False, nothing written, for a format that is not one of the plot
    // manager's image formats or a file that cannot be written.
    virtual bool SaveImage(const VTString& fileName, const VTString& format);
    virtual bool SaveAsText(const VTString& fileName);

protected:
    void SetAxisTitles(const VTString& x, const VTString& y) {
        m_xTitle = x;
        m_yTitle = y;
    }
    // Replaces the curves by one of the common length of the two arrays and
    // sets the axis titles; false, with no curve left, when memory runs out.
    bool SetSingleCurve(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                        const VTFloatArray& yValues);
    KDSCurveList m_curves;

private:
    int m_kind;
    VTString m_title;
    VTString m_xTitle;
    VTString m_yTitle;
};
