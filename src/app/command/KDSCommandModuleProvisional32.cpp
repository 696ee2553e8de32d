// Least bodies of the module operations the main window and its docks call,
// until the modules carry their commands: each logs its call and arguments
// (KDSStandInLog) and reports success.
#include <cstdio>
#include <string>

#include "KDSCommandModuleClip.h"
#include "KDSCommandModuleDisplay.h"
#include "KDSCommandModuleExport.h"
#include "KDSCommandModuleFile.h"
#include "KDSCommandModuleNavigation.h"
#include "KDSCommandModuleResults.h"
#include "KDSCommandModuleSet.h"
#include "KDSStandInLog.h"

namespace {

// Joins the IDs with commas and no spaces, for example {3, 7, 12} gives "3,7,12". An empty array
// gives an empty string, so a call with no IDs logs two spaces in a row before the flag.
std::string List(const VTIntArray& ids) {
    std::string text;
    for (int i = 0; i < ids.GetNumItems(); ++i) text += (i ? "," : "") + std::to_string(ids[i]);
    return text;
}

// %g drops trailing zeros and uses exponent form for very large or small values: 2.0 gives "2",
// 1.25 gives "1.25" and 1e-7 gives "1e-07". snprintf never writes past the 32-byte buffer.
std::string Num(double value) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Records the whole text with KDSStandInLog::Record and returns 256. Every method in this file
// returns that same value, so the result never tells one call or argument set from another.
int Log(const std::string& call) {
    KDSStandInLog::Record(call);
    return 256;
}

}  // namespace

// Each log line is the qualified method name, then the arguments in parameter order, separated by
// single spaces. For example, parts 1 to 5 with draw style 2 and command 40 give
// "KDSCommandModuleDisplay::SetPartsDisplayMode 1 5 2 40".
int KDSCommandModuleDisplay::SetPartsDisplayMode(int firstPart, int lastPart, int drawStyle, int commandId) {
    return Log("KDSCommandModuleDisplay::SetPartsDisplayMode " + std::to_string(firstPart) + " " +
               std::to_string(lastPart) + " " + std::to_string(drawStyle) + " " + std::to_string(commandId));
}
// std::to_string receives the signed char promoted to int, so the flag is logged as a number such
// as 1 or -1, not as a character.
int KDSCommandModuleDisplay::Mesh(signed char onOff) { return Log("KDSCommandModuleDisplay::Mesh " + std::to_string(onOff)); }
int KDSCommandModuleDisplay::Legend(signed char onOff) { return Log("KDSCommandModuleDisplay::Legend " + std::to_string(onOff)); }
int KDSCommandModuleDisplay::ElementNumbers(signed char onOff) {
    return Log("KDSCommandModuleDisplay::ElementNumbers " + std::to_string(onOff));
}
int KDSCommandModuleDisplay::NodeNumbers(signed char onOff) {
    return Log("KDSCommandModuleDisplay::NodeNumbers " + std::to_string(onOff));
}
int KDSCommandModuleDisplay::BoundaryConditions(signed char onOff) {
    return Log("KDSCommandModuleDisplay::BoundaryConditions " + std::to_string(onOff));
}
int KDSCommandModuleDisplay::SetPartVisibility(int partId, signed char onOff) {
    return Log("KDSCommandModuleDisplay::SetPartVisibility " + std::to_string(partId) + " " + std::to_string(onOff));
}
// The IDs form one comma-joined token, so "SetPartsVisibility 4,9 1" means parts 4 and 9 with flag
// 1.
int KDSCommandModuleDisplay::SetPartsVisibility(const VTIntArray& partIds, signed char onOff) {
    return Log("KDSCommandModuleDisplay::SetPartsVisibility " + List(partIds) + " " + std::to_string(onOff));
}

// The unsigned char flag is promoted to int before formatting, so the log shows a value from 0 to
// 255.
int KDSCommandModuleResults::ShowVectors(unsigned char onOff) {
    return Log("KDSCommandModuleResults::ShowVectors " + std::to_string(onOff));
}
int KDSCommandModuleResults::ShowFringes(unsigned char onOff) {
    return Log("KDSCommandModuleResults::ShowFringes " + std::to_string(onOff));
}
int KDSCommandModuleResults::Displacements(unsigned char onOff) {
    return Log("KDSCommandModuleResults::Displacements " + std::to_string(onOff));
}
// Methods without arguments log the bare name with no trailing space.
int KDSCommandModuleResults::Animate() { return Log("KDSCommandModuleResults::Animate"); }

// The factor goes through Num, so a factor of 2.0 is logged as "2".
int KDSCommandModuleNavigation::ZoomIn(double factor) { return Log("KDSCommandModuleNavigation::ZoomIn " + Num(factor)); }
int KDSCommandModuleNavigation::ZoomOut(double factor) { return Log("KDSCommandModuleNavigation::ZoomOut " + Num(factor)); }
int KDSCommandModuleNavigation::ZoomFrame() { return Log("KDSCommandModuleNavigation::ZoomFrame"); }
int KDSCommandModuleNavigation::ViewIsometric1() { return Log("KDSCommandModuleNavigation::ViewIsometric1"); }
int KDSCommandModuleNavigation::ViewFromZ() { return Log("KDSCommandModuleNavigation::ViewFromZ"); }
int KDSCommandModuleNavigation::RotateLeft(double angle) {
    return Log("KDSCommandModuleNavigation::RotateLeft " + Num(angle));
}
int KDSCommandModuleNavigation::RotateRight(double angle) {
    return Log("KDSCommandModuleNavigation::RotateRight " + Num(angle));
}
int KDSCommandModuleNavigation::RotateUp(double angle) { return Log("KDSCommandModuleNavigation::RotateUp " + Num(angle)); }
int KDSCommandModuleNavigation::RotateDown(double angle) {
    return Log("KDSCommandModuleNavigation::RotateDown " + Num(angle));
}
int KDSCommandModuleNavigation::RotateClockwise(double angle) {
    return Log("KDSCommandModuleNavigation::RotateClockwise " + Num(angle));
}
int KDSCommandModuleNavigation::RotateCounterClockwise(double angle) {
    return Log("KDSCommandModuleNavigation::RotateCounterClockwise " + Num(angle));
}
int KDSCommandModuleNavigation::PerspectiveOn() { return Log("KDSCommandModuleNavigation::PerspectiveOn"); }
int KDSCommandModuleNavigation::PerspectiveOff() { return Log("KDSCommandModuleNavigation::PerspectiveOff"); }

// A single set ID is logged as a plain number; ShowSets and HideSets log theirs comma-joined.
int KDSCommandModuleSet::Show(int setId) { return Log("KDSCommandModuleSet::Show " + std::to_string(setId)); }
int KDSCommandModuleSet::Hide(int setId) { return Log("KDSCommandModuleSet::Hide " + std::to_string(setId)); }
int KDSCommandModuleSet::ShowSets(const VTIntArray& setIds) { return Log("KDSCommandModuleSet::ShowSets " + List(setIds)); }
int KDSCommandModuleSet::HideSets(const VTIntArray& setIds) { return Log("KDSCommandModuleSet::HideSets " + List(setIds)); }
int KDSCommandModuleSet::EntireModel() { return Log("KDSCommandModuleSet::EntireModel"); }

int KDSCommandModuleClip::ShowClipped() { return Log("KDSCommandModuleClip::ShowClipped"); }
int KDSCommandModuleClip::ShowComplement() { return Log("KDSCommandModuleClip::ShowComplement"); }
int KDSCommandModuleClip::Reset() { return Log("KDSCommandModuleClip::Reset"); }

// The path text from GetStr is appended after one space, with no quoting or escaping.
int KDSCommandModuleExport::ExportVtfx(const VTString& path) {
    return Log(std::string("KDSCommandModuleExport::ExportVtfx ") + path.GetStr());
}

int KDSCommandModuleFile::SaveViewAttributes(const VTString& path) {
    return Log(std::string("KDSCommandModuleFile::SaveViewAttributes ") + path.GetStr());
}
int KDSCommandModuleFile::LoadViewAttributes(const VTString& path) {
    return Log(std::string("KDSCommandModuleFile::LoadViewAttributes ") + path.GetStr());
}
int KDSCommandModuleFile::LoadLabels(const VTString& path) {
    return Log(std::string("KDSCommandModuleFile::LoadLabels ") + path.GetStr());
}
