// The record kept by the application's classes that stand in for ones not
// written yet (the readers of the command catalogue, the wizard help and the
// utility descriptions, the text editor window, the results window, the
// history plot, the analysis control, the AVI export dialog, the VTFx writer
// and export command and the cloud upload): each reports its calls here and
// asks here what to answer. Tests install a receiver that records the calls
// and gives the answers, as they install the dialog service; without one
// nothing is recorded, nothing fails and every stand-in gives its default.
// The record goes with the last stand-in.
#pragma once

#include <string>

namespace KDSStandInLog {

class Receiver {
public:
    virtual ~Receiver() {}
    // One call, "Class::Operation argument".
    virtual void Record(const std::string& call) = 0;
    // True, with the text, when `operation` ("Class::Operation") is to fail.
    virtual bool GetFailure(const std::string& operation, std::string* errorText) = 0;
    // The int that `operation` answers, given its default.
    virtual int GetAnswer(const std::string& operation, int defaultValue) = 0;
};

// Installs the receiver (not owned); null removes it.
void SetReceiver(Receiver* receiver);

// What the stand-ins call; each passes to the receiver when there is one.
void Record(const std::string& call);
bool GetFailure(const std::string& operation, std::string* errorText);
int GetAnswer(const std::string& operation, int defaultValue);

}  // namespace KDSStandInLog
