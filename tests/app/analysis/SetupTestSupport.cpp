/*
 * Gives the dynamic set-up example twice: once as set-up text, and once built packet by packet
 * into a Pelar analysis definition. BuildDynamicExample allocates the heading, the time histories,
 * the control definition and the damping packets, and hands each to the definition through its
 * setter. TextOf writes a definition back as keyword text, so tests can compare what was built
 * with kDynamicExample.
 */
#include "SetupTestSupport.h"

#include "KDSAnalysisHeading.h"
#include "KDSDampRatio.h"
#include "KDSPelarAnalysisControlDef.h"
#include "KDSPelarAnalysisDefinition.h"
#include "KDSTimeHistories.h"

namespace setuptest {

// "Points 3 0 0 1 1 10 1" gives three (time, factor) points: (0,0), (1,1) and (10,1). History 2 is
// a switch named Off.
const char kDynamicExample[] =
    "BEGINHEADING\nDynamic example\nENDHEADING\n"
    "BEGINTIMEHISTORY\nHistory 1 Points 3 0 0 1 1 10 1 Ramp\nHistory 2 Switch Off\nENDTIMEHISTORY\n"
    "BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 1203 3\nAnalysisType Dynamic\n"
    "SimLength 10 0.01 0.1\nLoadVsHistory 1 2\nENDANALYSISCONTROL\n"
    "BEGINDAMPRATIO\nRatio1 0.01\nRatio2 0.01\nFrequency1 0.2\nFrequency2 2\nTimeHistory 1\nENDDAMPRATIO\n";

void BuildDynamicExample(KDSPelarAnalysisDefinition& definition) {
    KDSAnalysisHeading* heading = new KDSAnalysisHeading;
    heading->m_heading = "Dynamic example";
    definition.SetHeading(heading);

    KDSTimeHistory ramp;
    ramp.m_id = 1;
    ramp.m_name = "Ramp";
    // The points go in as (10,1), (0,0), (1,1), which is not the order in which the text lists
    // them.
    ramp.AddPoint(10, 1);
    ramp.AddPoint(0, 0);
    ramp.AddPoint(1, 1);
    KDSTimeHistory off;
    off.m_id = 2;
    off.m_name = "Off";
    off.m_switch = true;
    KDSTimeHistoryList pageList;
    // The two histories are gathered in a local list and passed on as one set through
    // SetTimeHistories.
    pageList.Add(&ramp);
    pageList.Add(&off);
    KDSTimeHistories* histories = new KDSTimeHistories;
    histories->SetTimeHistories(&pageList);
    definition.SetTimeHistories(histories);

    KDSPelarAnalysisControlDef* control = new KDSPelarAnalysisControlDef;
    control->m_analysisModule = "Pelar";
    // Matches "ControlDisplacement 1203 3": node 1203, degree of freedom 3.
    control->SetControlNode(1203);
    control->SetControlDof(3);
    control->SetAnalysisType(KDSPelarAnalysisControlDef::TYPE_DYNAMIC);
    KDSSimLengthList lengths;
    KDSSimLength* length = new KDSSimLength;
    // Matches "SimLength 10 0.01 0.1": termination time, time increment and result-save increment.
    length->m_terminationTime = 10;
    length->m_timeIncrement = 0.01f;
    length->m_resultSaveIncrement = 0.1f;
    lengths.Add(length);
    control->SetSimLengths(lengths);
    KDSLoadHistoryList loads;
    // Matches "LoadVsHistory 1 2".
    loads.Add(new KDSLoadHistory(1, 2));
    control->SetLoadVsHistories(loads);
    definition.SetControlDef(control);

    KDSDampRatio* damping = new KDSDampRatio;
    // Matches the damping block: ratios 0.01 and 0.01, frequencies 0.2 and 2, and time history 1.
    damping->m_ratio1 = 0.01f;
    damping->m_ratio2 = 0.01f;
    damping->m_frequency1 = 0.2f;
    damping->m_frequency2 = 2;
    damping->m_timeHistory = 1;
    definition.SetDampRatio(damping);
}

std::string TextOf(const KDSAnalysisDefinition& definition) {
    VTString text;
    // The true argument asks for the text with keywords, the form that kDynamicExample takes.
    definition.Write(text, true);
    return text.GetStr();
}

}  // namespace setuptest
