// The 2D plot series and plot data blocks: first passes, loading, writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTFBlockFiles.h"

using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfplottest {

// Looks up the block the parser stored under type 15 with this ID and casts it to the series class
// without any check. When the parser holds no such block the result is null, and the tests below
// dereference it straight away.
VTF2DPlotSeriesBlock* SeriesOf(ParserFixture& f, int id = 1) {
    return static_cast<VTF2DPlotSeriesBlock*>(f.parser->FindBlock(15, id));
}

// Does the same lookup for type 33 as a plot data table. The default ID 1 matches the "*2DPLOTDATA
// 1" headers the tests parse.
VTF2DPlotDataBlock* TableOf(ParserFixture& f, int id = 1) {
    return static_cast<VTF2DPlotDataBlock*>(f.parser->FindBlock(33, id));
}

// Copies the array's items into a vector so whole series or columns compare in one EXPECT_EQ. An
// empty array gives an empty vector.
std::vector<float> Values(const VTFloatArray& a) { return std::vector<float>(a.GetData(), a.GetData() + a.GetNumItems()); }

// Each value is set at index GetNumItems(), one past the last item, so the values land in input
// order: {0, 1, 2} gives items 0, 1, 2.
VTFloatArray Floats(const std::vector<float>& values) {
    VTFloatArray a;
    for (float v : values) a.Set(a.GetNumItems(), v);
    return a;
}

// Reads the block's stored error and returns its numeric code, for checks that compare a code
// rather than message text.
int PlotErrorCode(VTFBlock& block) {
    VTError error;
    block.GetError(error);
    return error.GetCode();
}

}  // namespace vtfplottest

using namespace vtfplottest;

// Each case's body follows a "*2DPLOTSERIES 1" header. The series count is checked right after the
// parse, before ReadBlock loads any values. The point counts are checked after ReadBlock.
TEST(VTF2DPlotSeriesBlock, SeriesCounts) {
    struct Case {
        const char* body;
        int series;
        std::vector<int> points;
    };
    // Case two shows %SERIES lines before any point still make a single series. Case three shows
    // that once points exist, each %SERIES adds one, so series 2 stays empty. Case four mixes
    // block and series directives with the points.
    const Case cases[] = {
        {"1 2\n3 4\n5 6\n", 1, {3}},
        {"%SERIES 1\n%SERIES 2\n1 2\n", 1, {1}},
        {"%SERIES 1\n1 2\n%SERIES 2\n%SERIES 3\n3 4\n", 3, {1, 0, 1}},
        {"%NAME \"p\"\n%XAXIS_MIN 2\n1 2\n%SERIES 2\n%SERIES_NAME \"b\"\n%SERIES_COLOR 1 0 0\n3 4\n", 2, {1, 1}},
    };
    // A fresh fixture per case keeps one case's blocks and errors out of the next.
    for (const Case& c : cases) {
        ParserFixture f;
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n*2DPLOTSERIES 1\n") + c.body)) << c.body << f.ErrorText();
        VTF2DPlotSeriesBlock* block = SeriesOf(f);
        EXPECT_EQ(block->GetNumItems(), c.series) << c.body;
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        for (int s = 0; s < c.series; ++s) {
            VTFloatArray x, y;
            ASSERT_TRUE(block->GetSeries(s, x, y));
            // The x count stands for the series' point count; each point gives one x and one y.
            EXPECT_EQ(x.GetNumItems(), c.points[static_cast<size_t>(s)]) << c.body << s;
        }
    }
    ParserFixture f;
    // The second series' last line has "abc" where y should be. This still parses and loads, and
    // it yields a missing value instead of an error.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*2DPLOTSERIES 1\n%XAXIS_MAX 2\n1 2\n%SERIES 2\n%SERIES_NAME \"b\"\n%SERIES_COLOR 1 0 0.5\n3 abc\n"));
    VTF2DPlotSeriesBlock* block = SeriesOf(f);
    // Only XAXIS_MAX is given, so only that limit stops being automatic while X_MIN stays
    // automatic.
    EXPECT_FALSE(block->IsAxisAutomatic(VTF2DPlotSeriesBlock::X_MAX));
    EXPECT_TRUE(block->IsAxisAutomatic(VTF2DPlotSeriesBlock::X_MIN));
    ASSERT_TRUE(block->ReadBlock());
    EXPECT_STREQ(block->GetSeriesName(1).GetStr(), "b");
    EXPECT_FLOAT_EQ(block->GetSeriesColor(1)[2], 0.5f);
    // Series 0 had no %SERIES_COLOR, so its colour reads back with -1 in the first component.
    EXPECT_FLOAT_EQ(block->GetSeriesColor(0)[0], -1.0f);
    VTFloatArray x, y;
    ASSERT_TRUE(block->GetSeries(1, x, y));
    EXPECT_FLOAT_EQ(x[0], 3.0f);
    EXPECT_GT(y[0], 3e38f);  // a missing value
}

// Each bad body makes Parse itself fail, so these lines are rejected in the first pass, before any
// ReadBlock. Lines with three values or one value are refused. %COLOR is not taken as a series
// directive, unlike %SERIES_COLOR.
TEST(VTF2DPlotSeriesBlock, TextFirstPassErrors) {
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"1 2 3\n", "2 values (x y) must be specified on each line."},
        {"1\n", "2 values (x y) must be specified on each line."},
        {"%COLOR 1 2 3\n", "Illegal directive found."},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_FALSE(f.Parse(std::string("*VTF-1.00\n*2DPLOTSERIES 1\n") + c.body));
        // Only a part of the parser's error text is matched, so extra context around the message
        // does not break the check.
        EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
    }
}

TEST(VTF2DPlotSeriesBlock, BinaryBlocks) {
    // The binary header is three 80-character texts, six floats and, last, the series count.
    auto header = [](int series) {
        vtftest::BinaryFile h;
        h.Text80("plot").Text80(" x ").Text80("y");
        for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) h.Float(v);
        h.Int(series);
        return h.Get();
    };
    {
        vtftest::BinaryFile file;
        // Zero series with an empty data section passes the parse but makes ReadBlock fail with
        // "Error allocating memory".
        file.Header().Block(1016, 1, header(0), "");
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        VTF2DPlotSeriesBlock* block = SeriesOf(f);
        EXPECT_FALSE(block->ReadBlock());
        EXPECT_NE(vtftest::BlockErrorText(*block).find("Error allocating memory"), std::string::npos);
    }
    // Counts the data section cannot hold fail before anything is sized.
    for (int points : {1000000000, -1}) {
        vtftest::BinaryFile data;
        // One series record: a text, three floats, the point count, then only a single pair of
        // floats however large the count claims to be.
        data.Text80("s").Float(1).Float(0).Float(0).Int(points).Float(1).Float(2);
        vtftest::BinaryFile file;
        file.Header().Block(1016, 1, header(1), data.Get());
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        EXPECT_FALSE(SeriesOf(f)->ReadBlock());
        VTFloatArray x, y;
        // After the failed load, series 0 cannot be fetched either.
        EXPECT_FALSE(SeriesOf(f)->GetSeries(0, x, y));
    }
    vtftest::BinaryFile file;
    // A header claiming a million series with an empty data section already fails in the parse,
    // not later in ReadBlock.
    file.Header().Block(1016, 1, header(1000000), "");
    ParserFixture f;
    EXPECT_FALSE(f.Parse(file.Get()));
}

// Writes two series in each of the three forms and parses the output back. Only the ASCII form is
// expected to keep the series unit.
TEST(VTF2DPlotSeriesBlock, RoundTripInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const float red[3] = {1, 0, 0};
        // WriteVTF runs the callback with a writer for the fixture's file. It returns the written
        // content, which is then both searched and parsed.
        const std::string file = WriteVTF(f.File("series.vtf"), form, [&](VTFParser& writer) {
            VTF2DPlotSeriesBlock block(&writer, 1);
            block.SetName("Force");
            block.SetAxisNames("Time", "N");
            block.SetAxisValue(VTF2DPlotSeriesBlock::Y_MAX, 10);
            ASSERT_TRUE(block.AddSeries(Floats({0, 1, 2}), Floats({5, 6, 7}), "top", "kN", red));
            // A null colour is accepted when adding a series.
            ASSERT_TRUE(block.AddSeries(Floats({0}), Floats({1}), "bottom", "", nullptr));
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        // Only Y_MAX was set, so the text output carries no %XAXIS_MIN line; unset axis values are
        // not written.
        if (form == ASCII_FORM) {
            EXPECT_EQ(file.find("%XAXIS_MIN"), std::string::npos);
        }
        ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
        VTF2DPlotSeriesBlock* block = SeriesOf(f);
        EXPECT_EQ(block->GetNumItems(), 2);
        EXPECT_STREQ(block->GetName().GetStr(), "Force");
        EXPECT_STREQ(block->GetYAxisName().GetStr(), "N");
        // The binary form has no automatic flags.
        EXPECT_EQ(block->IsAxisAutomatic(VTF2DPlotSeriesBlock::Y_MAX), form != ASCII_FORM);
        // The Y_MAX value of 10 survives every form, even where the flag reads back as automatic.
        EXPECT_FLOAT_EQ(block->GetAxisValue(VTF2DPlotSeriesBlock::Y_MAX), 10.0f);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        VTFloatArray x, y;
        ASSERT_TRUE(block->GetSeries(0, x, y));
        EXPECT_EQ(Values(y), std::vector<float>({5, 6, 7}));
        EXPECT_STREQ(block->GetSeriesName(0).GetStr(), "top");
        // The unit "kN" comes back only from the ASCII form; the other forms give an empty unit.
        EXPECT_STREQ(block->GetSeriesUnit(0).GetStr(), form == ASCII_FORM ? "kN" : "");
        EXPECT_FLOAT_EQ(block->GetSeriesColor(0)[0], 1.0f);
        ASSERT_TRUE(block->GetSeries(1, x, y));
        EXPECT_EQ(Values(x), std::vector<float>({0}));
        // After FreeBlock the loaded values are gone, and GetSeries fails on a series that was
        // read before.
        block->FreeBlock();
        EXPECT_FALSE(block->GetSeries(0, x, y));
    }
}

// A single character, or the words TAB or SPACE, is accepted, and GetSeparator returns the
// character code. Two characters or no argument make the parse fail with "Illegal separator
// specified".
TEST(VTF2DPlotDataBlock, Separators) {
    struct Case {
        const char* directive;
        bool parses;
        int separator;
    };
    const Case cases[] = {{"%SEPARATOR ,", true, ','},   {"%SEPARATOR ,,", false, 0}, {"%SEPARATOR TAB", true, '\t'},
                          {"%SEPARATOR SPACE", true, ' '}, {"%SEPARATOR", false, 0},    {"%SEPARATOR ;", true, ';'}};
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_EQ(f.Parse(std::string("*VTF-1.00\n*2DPLOTDATA 1\n") + c.directive + "\n"), c.parses) << c.directive;
        if (c.parses)
            EXPECT_EQ(TableOf(f)->GetSeparator(), c.separator);
        else
            EXPECT_NE(f.ErrorText().find("Illegal separator specified"), std::string::npos) << f.ErrorText();
    }
}

// Two variables are declared, t of type time and u of type x. Values fill rows in order across
// line ends: "1 2 3 4" on one line is two rows, and "1\n2 3\n4" is also two rows. Three values
// leave a row incomplete, so loading fails with code 1252 and the message quotes the line.
TEST(VTF2DPlotDataBlock, RowsAndFields) {
    struct Case {
        const char* data;
        bool loads;
        int rows;
    };
    const Case cases[] = {{"1 2 3\n", false, 0}, {"1 2 3 4\n", true, 2}, {"1 2\n3 4\n", true, 2}, {"1\n2 3\n4\n", true, 2}};
    for (const Case& c : cases) {
        ParserFixture f;
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n*2DPLOTDATA 1\n%VARIABLE_NAMES\nt u\n%VARIABLE_TYPES\ntime x\n%DATA\n") +
                            c.data))
            << f.ErrorText();
        VTF2DPlotDataBlock* table = TableOf(f);
        // The variable count comes from the names found in the first pass, even when the data
        // later fails to load.
        EXPECT_EQ(table->GetNumItems(), 2);
        EXPECT_EQ(table->ReadBlock(), c.loads) << c.data;
        if (!c.loads) {
            EXPECT_EQ(PlotErrorCode(*table), 1252);
            EXPECT_NE(vtftest::BlockErrorText(*table).find("Illegal 2D plot line:\n1 2 3"), std::string::npos)
                << vtftest::BlockErrorText(*table);
            VTFloatArray values;
            // After a failed load no column can be fetched.
            EXPECT_FALSE(table->GetVariableValues(0, values));
            continue;
        }
        VTFloatArray t;
        ASSERT_TRUE(table->GetVariableValues(0, t));
        EXPECT_EQ(Values(t), std::vector<float>({1, 3}));
        // The type word "time" maps to TYPE_TIME, while "x" maps to TYPE_NONE.
        EXPECT_EQ(table->GetVariableType(0), VTF2DPlotDataBlock::TYPE_TIME);
        EXPECT_EQ(table->GetVariableType(1), VTF2DPlotDataBlock::TYPE_NONE);
        EXPECT_STREQ(table->GetVariableName(1).GetStr(), "u");
    }
    ParserFixture f;
    // With a comma separator, a quoted name may contain a comma. The unknown %FOO only raises a
    // warning, and the parse still succeeds.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*2DPLOTDATA 1\n%SEPARATOR ,\n%FOO\n%VARIABLE_NAMES\n\"a,b\",c\n"
                        "%VARIABLE_UNITS\ns,m\n%DATA\n1,2\n"));
    EXPECT_TRUE(f.Messages().Has(VTInfoHandler::WARNING, "Unknown directive found."));
    VTF2DPlotDataBlock* table = TableOf(f);
    EXPECT_EQ(table->GetNumItems(), 2);
    ASSERT_TRUE(table->ReadBlock()) << vtftest::BlockErrorText(*table);
    EXPECT_STREQ(table->GetVariableName(0).GetStr(), "a,b");
    EXPECT_STREQ(table->GetVariableName(1).GetStr(), "c");
    EXPECT_STREQ(table->GetVariableUnit(1).GetStr(), "m");

    ParserFixture none;
    // Without %VARIABLE_NAMES the parse succeeds but ReadBlock fails with code 1006.
    ASSERT_TRUE(none.Parse("*VTF-1.00\n*2DPLOTDATA 1\n%DATA\n1 2\n"));
    EXPECT_FALSE(TableOf(none)->ReadBlock());
    EXPECT_EQ(PlotErrorCode(*TableOf(none)), 1006);
}

TEST(VTF2DPlotDataBlock, RoundTripInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        // A width of 3000 variables checks many columns; a width of 2 checks just the two typed
        // ones.
        for (int width : {2, 3000}) {
            SCOPED_TRACE(std::string(FormName(form)) + " " + std::to_string(width));
            ParserFixture f;
            std::vector<std::vector<float>> columns(static_cast<size_t>(width));
            // Column v holds v*0.5, -v-0.25 and 1000+v, so column 3 is {1.5, -3.25, 1003}, and
            // every table has three rows.
            for (int v = 0; v < width; ++v) columns[static_cast<size_t>(v)] = {v * 0.5f, -v - 0.25f, 1000.0f + v};
            const std::string file = WriteVTF(f.File("table.vtf"), form, [&](VTFParser& writer) {
                VTF2DPlotDataBlock table(&writer, 1);
                table.SetName("history");
                table.SetSeparator(',');
                for (int v = 0; v < width; ++v)
                    ASSERT_TRUE(table.AddVariable(VTStringFormat("v%d", v), v == 0 ? 1 : (v == 1 ? 2 : 0), "m",
                                                  Floats(columns[static_cast<size_t>(v)])));
                ASSERT_TRUE(table.WriteBlock()) << vtftest::BlockErrorText(table);
            });
            ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
            VTF2DPlotDataBlock* table = TableOf(f);
            EXPECT_EQ(table->GetNumItems(), width);
            EXPECT_EQ(table->GetNumRows(), 3);
            EXPECT_STREQ(table->GetName().GetStr(), "history");
            ASSERT_TRUE(table->ReadBlock()) << vtftest::BlockErrorText(*table);
            for (int v = 0; v < width; ++v) {
                VTFloatArray values;
                ASSERT_TRUE(table->GetVariableValues(v, values));
                ASSERT_EQ(Values(values), columns[static_cast<size_t>(v)]) << v;
            }
            EXPECT_EQ(table->GetVariableType(0), 1);
            EXPECT_EQ(table->GetVariableType(1), 2);
            // Checking the last name with width 3000 shows that names are kept all the way to the
            // final column.
            EXPECT_STREQ(table->GetVariableName(width - 1).GetStr(), VTStringFormat("v%d", width - 1).GetStr());
            // The binary form has no units.
            EXPECT_STREQ(table->GetVariableUnit(0).GetStr(), "");
        }
    }
}
