// One run of an analysis program (Pelar, Tessmar or Gorim) as a child
// process: keeps the run's file names in the form the programs expect,
// starts the program with the memory as its only argument and answers its
// start-up questions on standard input, one file name per delivery of
// output. The subclasses name the program and the order of the answers.
//
// The program is looked up in the application folder, then in the absolute
// entries of PATH (KDSFindProgramFile); the current folder and the folders
// of the files are never searched.
#pragma once

#include <QProcess>

#include "KDSAnalysisFileSet.h"
#include "VTOArray.h"
#include "VTOString.h"

class KDSAnalysisProcess : public QProcess {
public:
    explicit KDSAnalysisProcess(QObject* parent, int programType);
    ~KDSAnalysisProcess() override;

    // 1 Pelar, 2 Tessmar, 3 Gorim.
    int GetProgramType() const { return m_programType; }

    // Stores the names with their extension cut (the result's only when it
    // is ".raf", in any case); always true.
    virtual bool SetFiles(const KDSAnalysisFileSet& files);
    const KDSAnalysisFileSet& GetFiles() const { return m_files; }
    // "pelar", "tessmar" or "gorim".
    virtual VTString GetProgramBaseName() const = 0;
    // The executable's file name: the base name (programs carry no suffix
    // here).
    VTString GetProgramFileName() const { return GetProgramBaseName(); }
    // The arguments of the start: the memory when it is above 0, else none.
    QStringList GetArguments() const;

    // Starts the program and queues the answers; false, nothing started,
    // for a blank control or result name, a program that is not found or
    // not started within 2000 ms.
    bool Start();
    // Empties the answer queue and fills it in the program's order.
    virtual void QueueStandardInput() = 0;

    bool IsRunning() const { return state() == QProcess::Running; }
    bool HasPendingInput() const { return m_pendingInput.GetNumItems() > 0; }
    // The first queued answer (with its line end); empty when none.
    VTString PeekPendingInput() const;
    // Writes the first queued answer and drops it; false when none.
    bool WriteNextInput();
    void WriteText(const VTString& text);

    // A name without its extension: cut at the last "." of its file-name
    // part; a name whose file-name part has no "." stays.
    static VTString CutExtension(const VTString& name);

protected:
    // Empties the queue, then queues control, model (empty when blank) and
    // the two answers given.
    void QueueFileAnswers(const VTString& third, const VTString& fourth);
    // Appends "<text>\n" to the queue.
    void QueueLine(const VTString& text);
    // The text, or an empty text when it is blank.
    static VTString UnlessBlank(const VTString& text);

    KDSAnalysisFileSet m_files;
    VTStringArray m_pendingInput;

private:
    int m_programType;
};

// A new process of the program type (1 Pelar, 2 Tessmar, 3 Gorim) with the
// parent; null for another type.
KDSAnalysisProcess* KDSCreateAnalysisProcess(QObject* parent, int programType);
