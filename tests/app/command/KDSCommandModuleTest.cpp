// The contract every command module follows: on/off parameters, the shared
// part attribute toggle, and the command ID kept by the outermost command.
#include <gtest/gtest.h>

#include "KDSCommandHandler.h"
#include "KDSCommandModule.h"
#include "VTOAPIInstance.h"
#include "VTOParamParser.h"

TEST(CommandModuleContract, OnOffParametersTable) {
    const struct {
        const char* text;
        int state;
    } cases[] = {
        {"on", KDSCommandModule::ONOFF_ON},       {"ON", KDSCommandModule::ONOFF_ON},
        {"off", KDSCommandModule::ONOFF_OFF},     {"Of", KDSCommandModule::ONOFF_OFF},
        {"turn it on", KDSCommandModule::ONOFF_ON}, {"onoff", KDSCommandModule::ONOFF_OFF},
        {"yes", KDSCommandModule::ONOFF_TOGGLE},  {"", KDSCommandModule::ONOFF_TOGGLE},
        {"1", KDSCommandModule::ONOFF_TOGGLE},    {"o n", KDSCommandModule::ONOFF_TOGGLE},
    };
    // Matching ignores case and is not by whole word: "Of" and "onoff" read as off, "turn it on"
    // as on, while "yes", "1", an empty text and "o n" leave the choice to a toggle.
    for (const auto& c : cases) EXPECT_EQ(KDSCommandModule::ParseOnOff(VTString(c.text)), c.state) << c.text;

    // Read from the parser: the first parameter, or a later one; missing toggles.
    VTParamParser parser(VTString("off, on"));
    // With ',' as separator "off, on" holds two parameters: the first call reads "off", and the
    // call with false reads the next one, "on".
    parser.SetSeparator(',');
    EXPECT_EQ(KDSCommandModule::ReadOnOffParam(&parser), KDSCommandModule::ONOFF_OFF);
    EXPECT_EQ(KDSCommandModule::ReadOnOffParam(&parser, false), KDSCommandModule::ONOFF_ON);
    VTParamParser empty(VTString(""));
    EXPECT_EQ(KDSCommandModule::ReadOnOffParam(&empty), KDSCommandModule::ONOFF_TOGGLE);
    // A parser with no parameter, or no parser at all, gives a toggle.
    EXPECT_EQ(KDSCommandModule::ReadOnOffParam(nullptr), KDSCommandModule::ONOFF_TOGGLE);

    // An explicit on or off wins over the current state passed second; a toggle returns its
    // inverse.
    EXPECT_FALSE(KDSCommandModule::ResolveOnOff(KDSCommandModule::ONOFF_OFF, true));
    EXPECT_TRUE(KDSCommandModule::ResolveOnOff(KDSCommandModule::ONOFF_ON, false));
    EXPECT_TRUE(KDSCommandModule::ResolveOnOff(KDSCommandModule::ONOFF_TOGGLE, false));
    EXPECT_FALSE(KDSCommandModule::ResolveOnOff(KDSCommandModule::ONOFF_TOGGLE, true));
    EXPECT_STREQ(KDSCommandModule::OnOffText(true), "on");
    EXPECT_STREQ(KDSCommandModule::OnOffText(false), "off");
    // Without parts to agree, a toggle gives the mixed value.
    EXPECT_TRUE(KDSCommandModule::ResolvePartsAttribute(nullptr, 16048, KDSCommandModule::ONOFF_TOGGLE, true));
    EXPECT_FALSE(KDSCommandModule::ResolvePartsAttribute(nullptr, 16006, KDSCommandModule::ONOFF_TOGGLE, false));
    // An explicit on comes back as true whatever the last argument says.
    EXPECT_TRUE(KDSCommandModule::ResolvePartsAttribute(nullptr, 16006, KDSCommandModule::ONOFF_ON, false));
}

TEST(CommandModuleContract, OnlyTheOutermostCommandKeepsItsID) {
    VTDArireAPIInstance instance(0);
    KDSCommandHandler handler(&instance);
    ASSERT_TRUE(handler.Init());
    // Each VTCommandHandlerCount scope marks one command level on the handler for as long as it
    // lives.
    KDSCommandModule* module = handler.GetModule(2);
    {
        VTCommandHandlerCount outer(&handler);
        module->ReportCommandID(2);
        {
            VTCommandHandlerCount inner(&handler);
            module->ReportCommandID(54);
            // The inner report of 54 is ignored: the ID reported at the outer level stays current.
            EXPECT_EQ(handler.GetCurrentCommandID(), 2);
        }
        EXPECT_EQ(handler.GetCurrentCommandID(), 2);
    }
    // Once the outermost scope ends, no command ID is current and -1 is returned.
    EXPECT_EQ(handler.GetCurrentCommandID(), -1);
    // A method called directly is the outermost command itself.
    {
        VTCommandHandlerCount direct(&handler);
        module->ReportCommandID(54);
        EXPECT_EQ(handler.GetCurrentCommandID(), 54);
    }
}
