#include "KDSWriteVTFxFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "VTOAlloc.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"
#include "VTOVTFxExport.h"

namespace {

// Mode shapes have no result info of their own: the exporter needs one for
// the displacement it writes. Added once per ID; the document keeps it.
bool AddDisplacementInfo(KDSProject& project, KDSFrameSet& frameSet) {
    const VTFrameGenerator* generator = frameSet.GetFrameGenerator();
    const int id = generator ? generator->GetDisplacementResultID() : -1;
    if (id < 0) return true;
    VTDatabaseMetaData* metaData = project.GetMetaData();
    if (!metaData) return true;
    VTDataResultInfoINPArray& infos = metaData->m_apDisplacementInfo;
    for (int i = 0; i < infos.GetNumItems(); ++i)
        if (infos[i] && infos[i]->m_iID == id) return true;
    VTDataResultInfo* info = VTNew<VTDataResultInfo>();
    if (!info) return false;
    info->m_iID = id;
    info->m_bGroup = false;
    info->m_sName = "Eigenperiod";
    info->m_resultType = 2;
    info->m_iMapping = 1;
    if (infos.Add(info) < 0) {
        delete info;
        return false;
    }
    return true;
}

// A name beside the path that nothing uses yet; empty when none can be had.
std::string TemporaryNameBeside(const std::string& path) {
    std::string name = path + ".partXXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd < 0) return std::string();
    close(fd);
    // The archive is made anew under this name.
    unlink(name.c_str());
    return name;
}

}  // namespace

bool KDSWriteVTFxFile(const VTString& path, KDSProject* project, KDSFrameSet* frameSet, VTView* view) {
    if (!project || !frameSet || !view || path.IsEmpty()) return false;
    if (!AddDisplacementInfo(*project, *frameSet)) return false;
    const std::string target = path.GetStr();
    const std::string temporary = TemporaryNameBeside(target);
    if (temporary.empty()) return false;

    bool ok = false;
    {
        VTFxExport exporter;
        VTFxExportSettings& settings = exporter.GetSettings();
        settings.m_bPolygonModel = true;
        settings.m_bWriteSnapshot = true;
        settings.m_iSnapshotWidth = 640;
        settings.m_iSnapshotHeight = 480;
        settings.m_bHideOverlaysInSnapshot = true;
        if (exporter.Create(VTString(temporary.c_str()))) {
            const int caseID = exporter.AddCase(view, nullptr, -1, false);
            const bool closed = exporter.Close();
            ok = caseID > 0 && closed;
        }
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}
