/*
 * Runs an analysis program as a child QProcess. SetFiles stores the file names without their
 * extensions. Start finds the program, launches it with the memory argument and has the subclass
 * queue its standard-input answers. The caller then feeds those answers one at a time through
 * WriteNextInput. KDSCreateAnalysisProcess picks the subclass from the program type.
 */
#include "KDSAnalysisProcess.h"

#include "KDSAnalysisProcessGorim.h"
#include "KDSAnalysisProcessPelar.h"
#include "KDSAnalysisProcessTessmar.h"
#include "KDSChildProcess.h"
#include "KDSQStringToVTString.h"

namespace {

// Where the file-name part of a name begins: after its last separator.
int FileNameStart(const VTString& name) {
    const char* text = name.GetStr();
    int start = 0;
    for (int i = 0; text[i]; ++i)
        if (text[i] == '/' || text[i] == '\\') start = i + 1;
    return start;
}

// The index of the last "." of the file-name part; -1 when there is none.
int ExtensionStart(const VTString& name) {
    const int dot = name.FindChar('.', -1, false);
    // Example: in "dir.v2/model" the last dot is at 3, before the file-name start at 7, so -1 is
    // returned and the name keeps its full text.
    return dot >= FileNameStart(name) ? dot : -1;
}

}  // namespace

KDSAnalysisProcess::KDSAnalysisProcess(QObject* parent, int programType)
    : QProcess(parent), m_programType(programType) {}

KDSAnalysisProcess::~KDSAnalysisProcess() {}

VTString KDSAnalysisProcess::CutExtension(const VTString& name) {
    VTString cut(name);
    const int dot = ExtensionStart(cut);
    if (dot >= 0) cut.Truncate(dot);
    return cut;
}

bool KDSAnalysisProcess::SetFiles(const KDSAnalysisFileSet& files) {
    // Names keep their separators: the programs take the native ones.
    VTString result = files.GetResultFileName();
    const int dot = ExtensionStart(result);
    // Example: "run/out.RAF" becomes "run/out", while "run/out.txt" keeps its extension; the other
    // names lose any extension.
    if (dot >= 0 && VTString(result.GetStr() + dot).CompareNoCase(VTString(".raf")) == 0) result.Truncate(dot);
    m_files = KDSAnalysisFileSet(CutExtension(files.GetControlFileName()), CutExtension(files.GetModelFileName()),
                                 CutExtension(files.GetOptionalFileName()), result, files.GetMemory());
    return true;
}

QStringList KDSAnalysisProcess::GetArguments() const {
    QStringList arguments;
    if (m_files.GetMemory() > 0) arguments << QString::number(m_files.GetMemory());
    return arguments;
}

bool KDSAnalysisProcess::Start() {
    if (m_files.GetControlFileName().IsBlank() || m_files.GetResultFileName().IsBlank()) return false;
    const QString program =
        KDSFindProgramFile(QString::fromLatin1(GetProgramFileName().GetStr()), KDSApplicationFolder());
    if (program.isEmpty()) return false;
    // ReadWrite opens both directions, so the queued answers can be written to the program's
    // standard input.
    start(program, GetArguments(), QIODevice::ReadWrite);
    if (!waitForStarted(2000)) return false;
    // The answers are only queued here; nothing is written until WriteNextInput is called.
    QueueStandardInput();
    return true;
}

VTString KDSAnalysisProcess::PeekPendingInput() const {
    return HasPendingInput() ? m_pendingInput[0] : VTString();
}

bool KDSAnalysisProcess::WriteNextInput() {
    if (!HasPendingInput()) return false;
    const VTString answer = m_pendingInput[0];
    // Taking item 0 and removing it keeps the order in which QueueLine appended the answers.
    m_pendingInput.Remove(0);
    WriteText(answer);
    return true;
}

void KDSAnalysisProcess::WriteText(const VTString& text) { write(text.GetStr(), text.GetLength()); }

void KDSAnalysisProcess::QueueFileAnswers(const VTString& third, const VTString& fourth) {
    m_pendingInput.Free();
    QueueLine(m_files.GetControlFileName());
    QueueLine(UnlessBlank(m_files.GetModelFileName()));
    QueueLine(third);
    QueueLine(fourth);
}

void KDSAnalysisProcess::QueueLine(const VTString& text) {
    VTString line(text);
    line += "\n";
    // Setting at index GetNumItems appends at the end of the queue.
    m_pendingInput.Set(m_pendingInput.GetNumItems(), line);
}

VTString KDSAnalysisProcess::UnlessBlank(const VTString& text) { return text.IsBlank() ? VTString() : text; }

KDSAnalysisProcess* KDSCreateAnalysisProcess(QObject* parent, int programType) {
    // Type 3 yields Gorim, which derives from Pelar but has its own program name and answer order.
    switch (programType) {
        case 1:
            return new KDSAnalysisProcessPelar(parent);
        case 2:
            return new KDSAnalysisProcessTessmar(parent);
        case 3:
            return new KDSAnalysisProcessGorim(parent);
        default:
            return nullptr;
    }
}
