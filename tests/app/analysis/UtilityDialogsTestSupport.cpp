#include "UtilityDialogsTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace utilitydialogstest {

bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before each round, so a condition that already holds returns true
    // without any events being processed.
    while (!condition()) {
        // Once the time is past, the call gives false without checking the condition one more
        // time.
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Dialogs deleted on close go at once, as in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

std::string StandInCatalogue(const std::string& extraBlocks) {
    const std::string standIn = VORN_UTILITY_STANDIN;
    return "# Utilities of the tests\n"
           "BEGINUTILITYTOOL\nPROGRAMNAME Stand-in\nPROGRAMFILE " + standIn +
           "\nMANUAL docs/standin.pdf\nDESCRIPTION Prints its arguments.\nDESCRIPTION Echoes its input.\n"
           "PARAMETER first second\nPARAMETERINFO first: anything\nENDUTILITYTOOL\n"
           "BEGINUTILITYTOOL\nPROGRAMNAME Plain\nPROGRAMFILE " + standIn +
           "\nDESCRIPTION No parameters.\nENDUTILITYTOOL\n" + extraBlocks;
}

void UtilityDialogsTest::SetUp() {
    ShellTest::SetUp();
    programFolder.reset(new vorntest::TempDir());
}

void UtilityDialogsTest::StartApplication(const std::string& catalogue) {
    vorntest::WriteFile(programFolder->File("Vorn_Utils.pfc"), catalogue);
    // The override is set before the application holder is created. TearDown clears it again
    // before the folder is deleted.
    KDSApplication::SetProgramFolderOverride(VTString(programFolder->Path().c_str()));
    holder.reset(new shelltest::AppHolder());
    ASSERT_TRUE(holder->App().CreateAPIInstance());
    ASSERT_TRUE(holder->App().Init());
    holder->App().GetGUIServices()->SetOutput(&lines);
    window.reset(new KDSMainWindow());
}

void UtilityDialogsTest::TearDown() {
    // The window goes first. Output is detached before the API instance is deleted, and the
    // program folder is removed only after the override is cleared.
    window.reset();
    if (holder) {
        holder->App().GetGUIServices()->SetOutput(nullptr);
        holder->App().DeleteAPIInstance();
        holder.reset();
    }
    KDSApplication::SetProgramFolderOverride(VTString());
    programFolder.reset();
    ShellTest::TearDown();
}

}  // namespace utilitydialogstest
