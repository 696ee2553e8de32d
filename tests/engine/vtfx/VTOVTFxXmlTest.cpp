// The VTFx XML layer: attribute forms, lists and matrices, and the documents
// "VTF.xml" and "Properties.xml" as an outside XML checker sees them.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxProperties.h"
#include "VTOVTFxXml.h"

namespace vtfxxmltest {

// Serializes a node with a tab indent and a plain newline after each line, so that the output can
// be compared character for character with the expected text in the main document test.
std::string Printed(const TiXmlNode& node) {
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    node.Accept(&printer);
    return printer.CStr();
}

}  // namespace vtfxxmltest

TEST(VTXmlElement, BoolAttributesFollowTheTable) {
    struct BoolCase {
        const char* text;
        bool expected;
        bool found;
    };
    // The table's expectations: surrounding spaces are ignored (" on "), and "10" reads true while
    // "0.5" reads false. "maybe" is found and reads true. Text of spaces only counts as not found
    // and gives back the default of true.
    const BoolCase cases[] = {
        {"1", true, true},     {"10", true, true},   {"Yes", true, true},  {" on ", true, true},
        {"TRUE", true, true},  {"0", false, true},   {"0.5", false, true}, {"No", false, true},
        {"off", false, true},  {"maybe", true, true}, {"  ", true, false},
    };
    for (const BoolCase& c : cases) {
        TiXmlElement element("E");  // a plain parser-like element
        element.SetAttribute("B", c.text);
        // Seeded with the opposite of the expected flag, so the check only passes if GetAttribute
        // really writes it.
        bool found = !c.found;
        EXPECT_EQ(VTXmlElement::GetAttribute(&element, "B", true, &found), c.expected) << "'" << c.text << "'";
        EXPECT_EQ(found, c.found) << "'" << c.text << "'";
    }
    TiXmlElement element("E");
    bool found = true;
    // A missing attribute returns the passed default of false and clears the found flag.
    EXPECT_FALSE(VTXmlElement::GetAttribute(&element, "B", false, &found));
    EXPECT_FALSE(found);
}

TEST(VTXmlElement, FloatIntColourAndStringForms) {
    TiXmlDocument document;
    document.Parse("<E U=\"Undefined\" u=\"undefined\" N=\"2.5  \" X=\"2.5x\" I=\"12\" J=\"1.5\" C=\"300 -1\"/>");
    const TiXmlElement* parsed = document.FirstChildElement();
    ASSERT_NE(parsed, nullptr);
    // Only the exact spelling "Undefined" maps to FLT_MAX. Lowercase "undefined" and "2.5x" fall
    // back to the default, while trailing spaces after "2.5" are accepted.
    EXPECT_EQ(VTXmlElement::GetAttribute(parsed, "U", 1.0f), FLT_MAX);
    EXPECT_EQ(VTXmlElement::GetAttribute(parsed, "u", 1.0f), 1.0f);
    EXPECT_EQ(VTXmlElement::GetAttribute(parsed, "N", 1.0f), 2.5f);
    EXPECT_EQ(VTXmlElement::GetAttribute(parsed, "X", 1.0f), 1.0f);
    EXPECT_EQ(VTXmlElement::GetAttribute(parsed, "I", -1), 12);
    // The element carries "I" but no ID attribute, so GetID gives -1.
    EXPECT_EQ(VTXmlElement::GetID(parsed), -1);
    VTubyte colour[3];
    const VTubyte fallback[3] = {1, 2, 3};
    // Each component wraps into a byte: 300 becomes 44 (300 - 256) and -1 becomes 255. The third
    // component is absent and becomes 0, not the fallback 3, because the attribute itself exists.
    VTXmlElement::GetAttribute(parsed, colour, "C", fallback);
    EXPECT_EQ(colour[0], 44);
    EXPECT_EQ(colour[1], 255);
    EXPECT_EQ(colour[2], 0);
    EXPECT_STREQ(VTXmlElement::GetAttribute(parsed, "Missing", "dflt").GetStr(), "dflt");

    TiXmlElement element("E");
    VTXmlElement::SetAttribute(&element, "Big", 3.0e38f);
    VTXmlElement::SetAttribute(&element, "Half", 1.5f);
    const VTubyte rgb[3] = {255, 0, 128};
    VTXmlElement::SetAttribute(&element, "Rgb", rgb);
    VTXmlElement::SetAttribute(&element, "Flag", true);
    VTXmlElement::SetAttribute(&element, "Name", VTString("Gr\xE5"));
    // A value as large as 3.0e38 is written as the word "Undefined", so it reads back as FLT_MAX
    // (3.4028235e38) and not as the number written.
    EXPECT_STREQ(element.Attribute("Big"), "Undefined");
    EXPECT_EQ(VTXmlElement::GetAttribute(&element, "Big", 0.0f), 3.4028235e38f);
    EXPECT_STREQ(element.Attribute("Half"), "1.500000");
    EXPECT_STREQ(element.Attribute("Rgb"), "255 0 128");
    EXPECT_STREQ(element.Attribute("Flag"), "true");
    // The single high byte is written as its two-byte UTF-8 form, and GetAttribute converts it
    // back to the one byte.
    EXPECT_STREQ(element.Attribute("Name"), "Gr\xC3\xA5");
    EXPECT_STREQ(VTXmlElement::GetAttribute(&element, "Name", "").GetStr(), "Gr\xE5");
}

TEST(VTXmlElement, ChildrenListsAndMatrices) {
    TiXmlDocument document;
    VTXmlElement* root = VTXmlElement::CreateChildElement(&document, "Root", -1, "");
    ASSERT_NE(root, nullptr);
    // An id of -1 and an empty namespace add no attributes; id 0 and "urn:x" below add both.
    EXPECT_EQ(root->FirstAttribute(), nullptr);
    VTXmlElement* withID = VTXmlElement::CreateChildElement(root, "Item", 0, "urn:x");
    EXPECT_STREQ(withID->Attribute("xmlns"), "urn:x");
    EXPECT_EQ(VTXmlElement::GetID(withID), 0);
    EXPECT_EQ(VTXmlElement::FindFirstChild(root, "Item"), withID);
    EXPECT_EQ(VTXmlElement::FindFirstChild(root, "Other"), nullptr);
    EXPECT_EQ(VTXmlElement::FirstChildElement(nullptr, "X"), nullptr);
    VTXmlElement::SetText(withID, "one");
    // The second SetText replaces the first rather than appending to it.
    VTXmlElement::SetText(withID, "two");
    EXPECT_STREQ(VTXmlElement::GetText(withID).GetStr(), "two");

    // Integer lists: any child names, a child without text reads as 0.
    TiXmlDocument parsed;
    parsed.Parse("<L><A>4</A><B/><Value2>-7</Value2></L>");
    VTIntArray ints;
    ASSERT_TRUE(VTXmlElement::ReadIntList(parsed.FirstChildElement(), &ints));
    ASSERT_EQ(ints.GetNumItems(), 3);
    EXPECT_EQ(ints.GetData()[0], 4);
    EXPECT_EQ(ints.GetData()[1], 0);
    EXPECT_EQ(ints.GetData()[2], -7);
    // A null list element reports success. The writer below still sees the three values, since the
    // third child is found.
    EXPECT_TRUE(VTXmlElement::ReadIntList(nullptr, &ints));
    VTXmlElement* list = VTXmlElement::AddChildElement(root, "List", "");
    ASSERT_TRUE(VTXmlElement::WriteIntList(list, ints));
    EXPECT_STREQ(VTXmlElement::GetChildElement(list, 2)->Value(), "Value2");

    VTMatrix4 matrix;
    // This gives m[i] = 0.25*i - 1, with 0.1234567 added to m[5] to test decimal precision.
    for (int i = 0; i < 16; ++i) matrix.m[i] = 0.25f * i - 1.0f + (i == 5 ? 0.1234567f : 0.0f);
    VTXmlElement* holder = VTXmlElement::AddChildElement(root, "M", "");
    ASSERT_TRUE(VTXmlElement::WriteMatrix(holder, matrix));
    // Row1 holds every fourth element, m[0], m[4], m[8] and m[12], which are -1, 0, 1 and 2.
    EXPECT_STREQ(VTXmlElement::GetText(VTXmlElement::FirstChildElement(holder, "Row1")).GetStr(),
                 "-1.000000 0.000000 1.000000 2.000000");
    VTMatrix4 back;
    VTXmlElement::ReadMatrix(holder, back);
    // Six decimals limit the round trip. m[5] ≈ 0.3734567 is written as 0.373457, an error near
    // 3e-7, inside the 5e-7 tolerance.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], matrix.m[i], 5e-7f) << i;
    TiXmlDocument short_row;
    // Row2 feeds m[1], m[5], m[9] and m[13]. With three numbers, m[13] gets FLT_MAX. Row1 is
    // absent, so m[0] keeps the value from the earlier read.
    short_row.Parse("<M><Row2>1 2 3</Row2></M>");
    VTXmlElement::ReadMatrix(short_row.FirstChildElement(), back);
    EXPECT_EQ(back.m[1], 1.0f);
    EXPECT_EQ(back.m[9], 3.0f);
    EXPECT_EQ(back.m[13], FLT_MAX);
    EXPECT_NEAR(back.m[0], matrix.m[0], 5e-7f);
}

TEST(VTFxXmlDocument, MainDocumentPassesXmllintInOrder) {
    vorntest::TempDir dir;
    VTFxXmlDocument document(true);
    VTDateTime when;
    when.year = 2026;
    when.month = 3;
    when.day = 4;
    when.hour = 5;
    when.minute = 6;
    when.second = 7;
    // The date and time are written zero-padded, and the ampersand in the vendor name is escaped
    // as &amp;.
    ASSERT_TRUE(document.CreateMainDocument("Vorn", "Vendor & Co", 42, &when));
    const std::string text = vtfxxmltest::Printed(document);
    // The element order is fixed: FileInfo with its six children, then Cases, then Databases.
    const std::string expected = std::string(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        "<VTF xmlns=\"") + VTFX_NAMESPACE_URI + "\">\n"
        "\t<FileInfo>\n\t\t<ExportDate>2026-03-04</ExportDate>\n\t\t<ExportTime>05:06:07</ExportTime>\n"
        "\t\t<ExportApplication>Vorn</ExportApplication>\n\t\t<VendorName>Vendor &amp; Co</VendorName>\n"
        "\t\t<VendorID>42</VendorID>\n\t\t<DigitalSignature />\n\t</FileInfo>\n\t<Cases />\n\t<Databases />\n</VTF>\n";
    EXPECT_EQ(text, expected);
    ASSERT_TRUE(vorntest::WriteFile(dir.File("VTF.xml"), text));
    // xmllint exits with 0 only for a well-formed file.
    EXPECT_EQ(vtfxtest::RunCommand("xmllint --noout " + dir.File("VTF.xml")).status, 0);
    EXPECT_NE(document.GetDatabasesElement(), nullptr);
    EXPECT_NE(document.GetCasesElement(), nullptr);

    TiXmlDocument other;
    other.Parse("<Other/><VTF><Databases/></VTF>");
    VTFxXmlDocument wrapped(false);
    // A VTF element that follows another top-level element is not found as the document's root.
    wrapped.Parse("<Other/><VTF><Databases/></VTF>");
    EXPECT_EQ(wrapped.GetDatabasesElement(), nullptr);
}

TEST(VTVTFxProperties, PropertiesXmlNamesClassesAndProperties) {
    vorntest::TempDir dir;
    // Class types map either to their symbolic name (100, 128) or to their decimal number (129,
    // 106).
    EXPECT_STREQ(VTVTFxPropertiesClassTypeName(VT_CT_ISO_VOLUME).GetStr(), "129");
    EXPECT_STREQ(VTVTFxPropertiesClassTypeName(106).GetStr(), "106");
    EXPECT_STREQ(VTVTFxPropertiesClassTypeName(100).GetStr(), "VT_CT_VIEW_CASE");
    EXPECT_STREQ(VTVTFxPropertiesClassTypeName(128).GetStr(), "VT_CT_LIGHTING");

    VTPropertyGroup collection(0, 0);
    VTPropertyGroupAPI* view = new VTPropertyGroupAPI();
    ASSERT_TRUE(view->SetClassType(VT_CT_VIEW_SETTINGS));
    view->SetID(3);
    view->SetInt(VT_PB_VS_SHOW_TITLE, 1);
    // The id 987654 has no name, so it is written as a number, with the value "1:5".
    view->SetInt(987654, 5);
    ASSERT_TRUE(collection.AddSubGroup(view));
    VTPropertyGroupAPI* iso = new VTPropertyGroupAPI();
    ASSERT_TRUE(iso->SetClassType(VT_CT_ISO_VOLUME));
    iso->SetID(4);
    ASSERT_TRUE(collection.AddSubGroup(iso));

    VTFxAccess archive;
    const std::string path = dir.File("props.vtfx");
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    ASSERT_TRUE(archive.WriteDataProperties("Case001\\Properties.xml", collection, false));
    // An empty entry name fails the write, and GetErrorCode reports 1103.
    EXPECT_FALSE(archive.WriteDataProperties("", collection, false));
    EXPECT_EQ(archive.GetErrorCode(true), 1103);
    ASSERT_TRUE(archive.Close());
    // After unzip, the backslash-separated entry name is found as Case001/Properties.xml, which
    // the next line reads.
    ASSERT_EQ(vtfxtest::RunCommand("cd " + dir.Path() + " && unzip -o -q props.vtfx").status, 0);
    const std::string file = dir.File("Case001/Properties.xml");
    EXPECT_EQ(vtfxtest::RunCommand("xmllint --noout " + file).status, 0);
    const std::string text = vorntest::ReadFile(file);
    EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<VTPropertyGroupAPICollection"), 0u)
        << text;
    // The view group is written with its ID and symbolic class type, and its Contextlist child
    // comes first, one tab level deeper.
    EXPECT_NE(text.find("<VTPropertyGroupAPI ID=\"3\" VTClassType=\"VT_CT_VIEW_SETTINGS\">\n\t\t<Contextlist"),
              std::string::npos) << text;
    EXPECT_NE(text.find("<Property ID=\"VT_PB_VS_SHOW_TITLE\" Value="), std::string::npos) << text;
    EXPECT_NE(text.find("<Property ID=\"987654\" Value=\"1:5\""), std::string::npos) << text;
    EXPECT_NE(text.find("VTClassType=\"129\""), std::string::npos) << text;
    // Contextlist appears before the first Property element in the file.
    EXPECT_LT(text.find("Contextlist"), text.find("<Property "));
}
