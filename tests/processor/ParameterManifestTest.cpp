// Checks a live processor against tests/data/parameter_manifest.tsv, the golden list of the 755 host
// parameters written out by hand from the parameter tables (tests/data/make_parameter_manifest.py).
// The manifest is kept independent of the C++ parameter code on purpose: a fault in a table there
// shows up here as one line naming the index, the id and the field that differs.

#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The tests assert the row count against this number before they index rows by position. The
// lambdas and loops further down rely on that and do no bounds check on the rows themselves.
constexpr int kManifestRows = 755;
// Destination numbers run from 0 to 211, and 0 means that the parameter has none. Each of 1 to 211
// belongs to one parameter, which leaves 755 - 211 = 544 rows under 0, the count the tests expect.
constexpr int kLastDestination = 211;
constexpr size_t kMaxListedDifferences = 50;

// Numbers are kept twice: parsed for the comparison, and as the text from the file, so that a
// failure message shows the expected value exactly as the manifest spells it.
struct ManifestRow
{
    // Stays -1 when the index field does not parse, so a damaged row cannot pass for host
    // parameter 0.
    int index = -1;
    std::string id, name, label;
    double start = 0, end = 0, interval = 0, skew = 0, defaultValue = 0;
    std::string startText, endText, intervalText, skewText, defaultValueText;
    std::string defaultText;
    int dest = 0;
    bool meta = false, notAutomatable = false, discrete = false, onOff = false, listener = false;
};

// A row is stored even when one of its numbers fails to parse, so a full row count does not prove
// that the file was read well. The tests on a live processor therefore require an empty error list
// as well.
struct Manifest
{
    std::vector<ManifestRow> rows;
    std::vector<std::string> errors; // problems reading the file itself
};

// Returns at least one field: an empty line gives one empty string, and a line that ends with the
// separator gives an empty last field. The field count is therefore the number of separators plus
// one, which the column check in readManifest relies on.
std::vector<std::string> splitKeepingBlanks (const std::string& line, char separator)
{
    // Texts carry significant trailing blanks, so nothing here trims.
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    for (;;)
    {
        const auto at = line.find (separator, from);
        fields.push_back (line.substr (from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return fields;
        from = at + 1;
    }
}

// The whole text has to be a number: "1.5x" and "1.5 " both fail because reading stops before the
// end of the stream. The value may already have been overwritten when the result is false, so
// callers must go by the result.
bool parseNumber (const std::string& text, double& value)
{
    std::istringstream stream (text);
    // A new stream takes the global locale, which may use a decimal comma. The classic locale
    // keeps the point as the decimal sign whatever the host or another test has set.
    stream.imbue (std::locale::classic());
    stream >> value;
    return ! text.empty() && ! stream.fail() && stream.eof();
}

// Goes through the double parser, so "12.0" is accepted as 12 while "12.5" is refused, its floor
// being 12. The value is written only on success, which is what preserves a row's initial index of
// -1.
bool parseInt (const std::string& text, int& value)
{
    double d = 0;
    if (! parseNumber (text, d) || d != std::floor (d))
        return false;
    value = (int) d;
    return true;
}

// Problems are collected with their line number and reading goes on, so a single run names all the
// damaged lines. A file that cannot be opened gives one error and no rows.
Manifest readManifest()
{
    Manifest manifest;
    const std::string path = std::string (QUOX_TEST_DATA_DIR) + "/parameter_manifest.tsv";
    std::ifstream file (path, std::ios::binary);
    if (! file)
    {
        manifest.errors.push_back ("cannot open " + path);
        return manifest;
    }

    const std::vector<std::string> header { "index", "id", "name", "label", "start", "end", "interval", "skew",
                                            "default", "default_text", "dest", "flags" };
    std::string line;
    int lineNumber = 0;
    while (std::getline (file, line))
    {
        ++lineNumber;
        // The file is opened in binary mode, so a CRLF line still ends in '\r' here. Left in place
        // it would stick to the last column: "flags\r" would not match the header, nor "meta\r"
        // the flag name.
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        auto f = splitKeepingBlanks (line, '\t');
        const std::string where = "line " + std::to_string (lineNumber) + ": ";
        if (lineNumber == 1)
        {
            if (f != header)
                manifest.errors.push_back (where + "unexpected header");
            // The first line is skipped even when it is wrong. The rows after it are still read by
            // fixed column position, not by header name.
            continue;
        }
        // This check has to come before the fixed accesses f[0] to f[11] below. A line with a
        // missing or extra tab is dropped, which also makes the row count fall short.
        if (f.size() != header.size())
        {
            manifest.errors.push_back (where + std::to_string (f.size()) + " fields instead of 12");
            continue;
        }

        ManifestRow row;
        row.id = f[1];
        row.name = f[2];
        row.label = f[3];
        row.startText = f[4];
        row.endText = f[5];
        row.intervalText = f[6];
        row.skewText = f[7];
        row.defaultValueText = f[8];
        row.defaultText = f[9];
        // The chain stops at the first field that fails, so a bad line adds one error and the
        // fields after it keep their initial values.
        const bool numbersOk = parseInt (f[0], row.index) && parseNumber (f[4], row.start) && parseNumber (f[5], row.end)
                               && parseNumber (f[6], row.interval) && parseNumber (f[7], row.skew)
                               && parseNumber (f[8], row.defaultValue) && parseInt (f[10], row.dest);
        if (! numbersOk)
            manifest.errors.push_back (where + "a numeric field does not parse");

        // Splitting an empty text yields one empty field, which would be reported as an unknown
        // flag. A blank column simply means that no flag is set.
        if (! f[11].empty())
        {
            for (const auto& flag : splitKeepingBlanks (f[11], ','))
            {
                // In the tests here the onoff and listener flags serve only the comparison between
                // bus copies; meta, notautomatable and discrete are also compared with the live
                // parameter.
                if (flag == "meta") row.meta = true;
                else if (flag == "notautomatable") row.notAutomatable = true;
                else if (flag == "discrete") row.discrete = true;
                else if (flag == "onoff") row.onOff = true;
                else if (flag == "listener") row.listener = true;
                else manifest.errors.push_back (where + "unknown flag '" + flag + "'");
            }
        }
        manifest.rows.push_back (row);
    }
    // Only a file without a single byte gets here with a count of 0. One that holds just the
    // header counts one line and shows up through its missing rows instead.
    if (lineNumber == 0)
        manifest.errors.push_back (path + " is empty");
    return manifest;
}

// The file is read on the first call and then shared by all tests in the process. The object lives
// until the program ends, so pointers to its rows, such as those from rowOfDestination, stay
// valid.
const Manifest& manifest()
{
    static const Manifest loaded = readManifest();
    return loaded;
}

// Collects differences one line each and reports them together, so that a wrong table shows its
// first fifty faults instead of drowning in hundreds of identical lines.
class DifferenceList
{
public:
    void add (std::string line) { lines.push_back (std::move (line)); }
    bool empty() const { return lines.empty(); }

    // The heading gives the full count even when the list is cut. With 53 differences it says 53,
    // prints the first 50 and closes with "... and 3 more".
    std::string report() const
    {
        std::string text = std::to_string (lines.size()) + " difference(s):\n";
        for (size_t i = 0; i < lines.size() && i < kMaxListedDifferences; ++i)
            text += "  " + lines[i] + "\n";
        if (lines.size() > kMaxListedDifferences)
            text += "  ... and " + std::to_string (lines.size() - kMaxListedDifferences) + " more\n";
        return text;
    }

private:
    std::vector<std::string> lines;
};

std::string quoted (const std::string& s) { return "\"" + s + "\""; }

// Nine significant digits are enough to tell any two different floats apart, so a value that
// failed a comparison is not printed as if it were equal.
std::string number (double v)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.9g", v);
    return buffer;
}

// Builds the prefix shared by the difference lines of a row, for instance "[303] m_bEQOnOff: ".
std::string where (const ManifestRow& row) { return "[" + std::to_string (row.index) + "] " + row.id + ": "; }

// Range bounds, steps and skews are stored as floats: equal within float rounding of the decimal.
bool sameStoredFloat (double actual, double expected)
{
    // The tolerance grows with the expected value: 20000 allows about 0.02. The small constant
    // takes over at an expected 0, where the relative part vanishes. A NaN makes the comparison
    // false and so counts as a difference.
    return std::abs (actual - expected) <= 1.0e-6 * std::abs (expected) + 1.0e-12;
}

// A default comes back through the normalised range (skew, snap to the step): a little more slack.
bool sameRoundTrippedValue (double actual, double expected)
{
    // Below a magnitude of 1 the tolerance stays at 0.00001, so a default of 0 that comes back as
    // 0.000004 still passes. Above that it scales: a default of 1000 allows 0.01.
    return std::abs (actual - expected) <= 1.0e-5 * std::max (1.0, std::abs (expected));
}

// Both texts are quoted in the message because they may differ in nothing but a trailing blank.
void compareText (DifferenceList& diffs, const ManifestRow& row, const char* field, const std::string& actual,
                  const std::string& expected)
{
    if (actual != expected)
        diffs.add (where (row) + field + " expected " + quoted (expected) + ", got " + quoted (actual));
}

void compareFlag (DifferenceList& diffs, const ManifestRow& row, const char* field, bool actual, bool expected)
{
    if (actual != expected)
        diffs.add (where (row) + field + " expected " + (expected ? "true" : "false") + ", got "
                   + (actual ? "true" : "false"));
}

// The verdict uses the parsed number, while the message shows the manifest's own text beside the
// actual value.
void compareStoredFloat (DifferenceList& diffs, const ManifestRow& row, const char* field, double actual,
                         double expected, const std::string& expectedText)
{
    if (! sameStoredFloat (actual, expected))
        diffs.add (where (row) + field + " expected " + expectedText + ", got " + number (actual));
}

// Turns a standard exception from the constructor into a null pointer plus a message, so that the
// calling test fails with the reason. The error text is left untouched on success, and exceptions
// of other types pass through.
std::unique_ptr<QUOXAudioProcessor> makeProcessor (std::string& error)
{
    try
    {
        return std::make_unique<QUOXAudioProcessor>();
    }
    catch (const std::exception& e)
    {
        error = std::string ("the processor constructor threw: ") + e.what();
    }
    return nullptr;
}

// Returns the first match in manifest order, or null if no row has the number. Only 1 to 211 give
// a unique answer; 0 would yield the first of the many rows without a destination.
const ManifestRow* rowOfDestination (int dest)
{
    for (const auto& row : manifest().rows)
        if (row.dest == dest)
            return &row;
    return nullptr;
}

// The effect rows of bus 1 at [first, first + count) reappear for buses 2 and 3 at the given offsets.
struct BusCopyBlock
{
    // The offsets are distances in rows from a bus 1 parameter to its copies. For the first block,
    // row 303 has its bus 2 copy at 303 + 119 = 422 and its bus 3 copy at 303 + 238 = 541.
    int first, count, bus2Offset, bus3Offset;
};
} // namespace

//==============================================================================
// The manifest itself

TEST (ParameterManifestFile, IsWellFormedWithOneRowPerHostIndex)
{
    const auto& m = manifest();
    // All reading errors are listed first and only then does the assertion end the test, so a
    // broken file can be repaired in one go.
    for (const auto& e : m.errors)
        ADD_FAILURE() << e;
    ASSERT_TRUE (m.errors.empty());
    ASSERT_EQ ((int) m.rows.size(), kManifestRows);

    std::set<std::string> ids;
    for (int i = 0; i < kManifestRows; ++i)
    {
        const auto& row = m.rows[(size_t) i];
        EXPECT_EQ (row.index, i) << "rows must stand in host index order";
        // insert reports false when the id is already in the set, which makes this the check for
        // duplicates.
        EXPECT_TRUE (ids.insert (row.id).second) << "duplicate id " << row.id;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_TRUE (row.id.rfind ("m_", 0) == 0) << row.id;
        EXPECT_LT (row.start, row.end) << row.id;
        EXPECT_TRUE (row.start <= row.defaultValue && row.defaultValue <= row.end) << row.id;
        EXPECT_TRUE (row.dest >= 0 && row.dest <= kLastDestination) << row.id;
    }
}

TEST (ParameterManifestFile, EveryDestinationBelongsToExactlyOneParameter)
{
    const auto& rows = manifest().rows;
    ASSERT_EQ ((int) rows.size(), kManifestRows);
    std::map<int, int> uses;
    for (const auto& row : rows)
        ++uses[row.dest];
    // With 755 rows in total, 544 under 0 and one for each of 1 to 211 account for all of them. No
    // row can then carry a number outside that range unnoticed.
    EXPECT_EQ (uses[0], 544);
    // Looking up a missing destination creates an entry with the count 0, so a gap fails here just
    // as a double use does.
    for (int d = 1; d <= kLastDestination; ++d)
        EXPECT_EQ (uses[d], 1) << "destination " << d;
}

TEST (ParameterManifestFile, CreationPhasesStartWhereTheHostOrderSays)
{
    const auto& rows = manifest().rows;
    ASSERT_EQ ((int) rows.size(), kManifestRows);
    // The anchors pin the edges of the blocks, where an inserted or lost parameter shifts
    // everything after it. The last block starts at 728 and holds three times nine waveshaper
    // rows, which ends at 754, the last index.
    const std::vector<std::pair<int, std::string>> anchors {
        { 0, "m_fMasterVolumedB" },   { 302, "m_uFxBusRouting_Bus3" },   { 303, "m_bEQOnOff" },
        { 422, "m_bEQOnOff_bus2" },   { 541, "m_bEQOnOff_bus3" },        { 660, "m_uLFOMSEG_LFO1" },
        { 665, "m_fDelayHighcut" },   { 666, "m_fReverbHighcut" },       { 670, "m_fReverbHighcut_bus3" },
        { 671, "m_uModMatPolarity1" }, { 687, "m_bMSEGPerVoice_MSEG1" }, { 717, "m_uWTFX_OscA" },
        { 728, "m_bWaveshaperOnOff" }, { 754, "m_fWaveshaperGain_bus3" },
    };
    for (const auto& [index, id] : anchors)
        EXPECT_EQ (rows[(size_t) index].id, id) << "index " << index;
}

TEST (ParameterManifestFile, BusTwoAndThreeCopyBusOneWithSuffixPrefixAndNoDestination)
{
    const auto& rows = manifest().rows;
    ASSERT_EQ ((int) rows.size(), kManifestRows);
    // The layouts differ. The main parameters stand as three runs of 119 rows, one per bus, while
    // the high cuts alternate in pairs: 665 and 666 for bus 1, 667 and 668 for bus 2, 669 and 670
    // for bus 3.
    const BusCopyBlock blocks[] {
        { 303, 119, 119, 238 }, // the effects' main parameters
        { 665, 2, 2, 4 },       // delay and reverb high cut, one pair per bus
        { 728, 9, 9, 18 },      // the waveshaper
    };
    for (const auto& block : blocks)
    {
        for (int i = block.first; i < block.first + block.count; ++i)
        {
            const auto& one = rows[(size_t) i];
            EXPECT_EQ (one.name.rfind ("FXBUS 1 ", 0), 0u) << one.id;
            // Guards the table above: a wrong start or count would run into the copies of another
            // bus, whose ids do carry the suffix.
            EXPECT_EQ (one.id.find ("_bus"), std::string::npos) << one.id;
            for (int bus : { 2, 3 })
            {
                const auto& copy = rows[(size_t) (i + (bus == 2 ? block.bus2Offset : block.bus3Offset))];
                const std::string busText = std::to_string (bus);
                EXPECT_EQ (copy.id, one.id + "_bus" + busText);
                // "FXBUS 1 " is eight characters long, so substr (8) leaves the part of the name
                // that all three buses share.
                EXPECT_EQ (copy.name, "FXBUS " + busText + " " + one.name.substr (8)) << copy.id;
                EXPECT_EQ (copy.label, one.label) << copy.id;
                EXPECT_EQ (copy.dest, 0) << copy.id;
                // Exact comparison is right here, since both sides were parsed from decimal text
                // in the same way and neither has gone through a float.
                EXPECT_TRUE (copy.start == one.start && copy.end == one.end && copy.interval == one.interval
                             && copy.skew == one.skew && copy.defaultValue == one.defaultValue)
                    << copy.id;
                EXPECT_EQ (copy.defaultText, one.defaultText) << copy.id;
                EXPECT_TRUE (copy.meta == one.meta && copy.notAutomatable == one.notAutomatable
                             && copy.discrete == one.discrete && copy.onOff == one.onOff
                             && copy.listener == one.listener)
                    << copy.id;
            }
        }
    }
}

//==============================================================================
// A live processor against the manifest

namespace
{
// Every host parameter against its row: what a host sees of it, and its destination number.
DifferenceList parameterDifferences (const QUOXAudioProcessor& processor)
{
    const auto& rows = manifest().rows;
    const auto& parameters = processor.getParameters();
    DifferenceList diffs;
    // A wrong count is recorded but does not end the comparison. The parameters both sides have
    // are still compared, which shows where the order begins to shift.
    if (parameters.size() != kManifestRows)
        diffs.add ("the processor has " + std::to_string (parameters.size()) + " parameters, the manifest "
                   + std::to_string (kManifestRows));

    const int common = std::min (parameters.size(), kManifestRows);
    for (int i = 0; i < common; ++i)
    {
        const auto& row = rows[(size_t) i];
        auto* parameter = parameters[i];
        auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Everything below needs both the id and the range, so a parameter that lacks either is
        // reported once and skipped.
        if (withID == nullptr || ranged == nullptr)
        {
            diffs.add (where (row) + "the parameter is not a ranged parameter with an id");
            continue;
        }

        compareText (diffs, row, "id", withID->paramID.toStdString(), row.id);
        // The length limit is far above the names in use, so that the name comes back uncut.
        compareText (diffs, row, "name", parameter->getName (1024).toStdString(), row.name);
        compareText (diffs, row, "label", parameter->getLabel().toStdString(), row.label);

        const auto& range = ranged->getNormalisableRange();
        compareStoredFloat (diffs, row, "range start", range.start, row.start, row.startText);
        compareStoredFloat (diffs, row, "range end", range.end, row.end, row.endText);
        compareStoredFloat (diffs, row, "interval", range.interval, row.interval, row.intervalText);
        compareStoredFloat (diffs, row, "skew", range.skew, row.skew, row.skewText);
        // The manifest has no column for this; a symmetric skew is not expected of any parameter.
        compareFlag (diffs, row, "symmetric skew", range.symmetricSkew, false);

        const float normalisedDefault = parameter->getDefaultValue();
        // The host knows the default only as a value from 0 to 1, so it is converted back through
        // the parameter's range before it is compared. The default text below is asked for with
        // the same normalised value.
        const double defaultValue = ranged->convertFrom0to1 (normalisedDefault);
        if (! sameRoundTrippedValue (defaultValue, row.defaultValue))
            diffs.add (where (row) + "default expected " + row.defaultValueText + ", got " + number (defaultValue));
        compareText (diffs, row, "default text", parameter->getText (normalisedDefault, 1024).toStdString(),
                     row.defaultText);

        compareFlag (diffs, row, "meta", parameter->isMetaParameter(), row.meta);
        // The manifest marks the exception, notautomatable, whereas the parameter answers the
        // positive question, hence the negation.
        compareFlag (diffs, row, "automatable", parameter->isAutomatable(), ! row.notAutomatable);
        compareFlag (diffs, row, "discrete", parameter->isDiscrete(), row.discrete);
        // False is expected for every parameter, including those whose row carries the onoff flag.
        compareFlag (diffs, row, "boolean", parameter->isBoolean(), false);

        const auto found = processor.modDestinationByParameterID.find (juce::String (row.id));
        if (found == processor.modDestinationByParameterID.end())
            diffs.add (where (row) + "not in the destination registry");
        else if (found->second != row.dest)
            diffs.add (where (row) + "destination expected " + std::to_string (row.dest) + ", got "
                       + std::to_string (found->second));
    }

    return diffs;
}

// The three registry containers that the modulation matrix, the editor and the controls read.
DifferenceList registryDifferences (const QUOXAudioProcessor& processor)
{
    const auto& rows = manifest().rows;
    const auto& parameters = processor.getParameters();
    // Several ids may share a key here, unlike in the map from id to destination: all parameters
    // without a destination are filed under 0.
    const auto& byDestination = processor.parameterIDByModDestination;
    DifferenceList diffs;

    if (parameters.size() != kManifestRows)
        diffs.add ("the processor has " + std::to_string (parameters.size()) + " parameters, the manifest "
                   + std::to_string (kManifestRows));
    if (processor.modDestinationByParameterID.size() != (size_t) kManifestRows)
        diffs.add ("modDestinationByParameterID holds " + std::to_string (processor.modDestinationByParameterID.size())
                   + " ids, expected 755");
    if (byDestination.size() != (size_t) kManifestRows)
        diffs.add ("parameterIDByModDestination holds " + std::to_string (byDestination.size()) + " ids, expected 755");
    if (byDestination.count (0) != 544u)
        diffs.add ("parameterIDByModDestination holds " + std::to_string (byDestination.count (0))
                   + " ids under destination 0, expected 544");

    // Compares one range record with the row that should have written it. The destination indexes
    // the container directly, and the calls below pass only 0 to 211.
    auto checkRecord = [&] (int dest, const ManifestRow& row)
    {
        const auto& record = processor.modDestinationRanges[(size_t) dest];
        const std::string at = "destination " + std::to_string (dest) + " (" + row.id + "): ";
        if (juce::String (record.parameterID).toStdString() != row.id)
            diffs.add (at + "range record names " + quoted (juce::String (record.parameterID).toStdString()));
        if (! sameStoredFloat (record.start, row.start) || ! sameStoredFloat (record.end, row.end)
            || ! sameStoredFloat (record.skew, row.skew))
            diffs.add (at + "range record " + number (record.start) + " .. " + number (record.end) + " skew "
                       + number (record.skew) + ", expected " + row.startText + " .. " + row.endText + " skew "
                       + row.skewText);
        // If the processor has too few parameters, the expected pointer is null and the check
        // below reports the record whatever it holds. Otherwise the record must point at the very
        // object the host sees, not at an equal one.
        const auto* expectedParameter = row.index < parameters.size() ? parameters[row.index] : nullptr;
        if (record.parameter == nullptr || record.parameter != expectedParameter)
            diffs.add (at + "range record does not point at host parameter " + std::to_string (row.index));
    };

    for (int dest = 1; dest <= kLastDestination; ++dest)
    {
        const auto* row = rowOfDestination (dest);
        if (row == nullptr)
        {
            diffs.add ("destination " + std::to_string (dest) + " is missing from the manifest");
            continue;
        }

        const auto ids = byDestination.equal_range (dest);
        const auto count = (size_t) std::distance (ids.first, ids.second);
        // The count is tested first because ids.first may be dereferenced only when the range
        // holds an entry.
        if (count != 1)
            diffs.add ("destination " + std::to_string (dest) + " (" + row->id + "): " + std::to_string (count)
                       + " ids registered, expected 1");
        else if (ids.first->second.toStdString() != row->id)
            diffs.add ("destination " + std::to_string (dest) + ": registered id " + quoted (ids.first->second.toStdString())
                       + ", expected " + quoted (row->id));

        checkRecord (dest, *row);
    }

    // Record 0 is rewritten by every parameter without a destination and so ends up with the last one.
    const ManifestRow* lastWithoutDestination = nullptr;
    // The pointer is overwritten at each match, so the row with the highest index remains. That is
    // row 754 in a valid manifest, since the bus 3 copies have no destination.
    for (const auto& row : rows)
        if (row.dest == 0)
            lastWithoutDestination = &row;
    if (lastWithoutDestination != nullptr)
        checkRecord (0, *lastWithoutDestination);

    // Slots above 211 must still be in their initial state, with no parameter and an empty id. If
    // the container ends at 211, the loop does not run.
    for (size_t k = kLastDestination + 1; k < processor.modDestinationRanges.size(); ++k)
        if (processor.modDestinationRanges[k].parameter != nullptr
            || juce::String (processor.modDestinationRanges[k].parameterID).isNotEmpty())
            diffs.add ("range record " + std::to_string (k) + " was written, but no destination has that number");

    return diffs;
}
} // namespace

TEST (ParameterManifest, ProcessorParametersMatchTheManifest)
{
    // parameterDifferences indexes the rows up to the fixed count without a check of its own, so a
    // short manifest has to end the test here.
    ASSERT_TRUE (manifest().errors.empty() && (int) manifest().rows.size() == kManifestRows) << "the manifest is broken";
    std::string error;
    auto processor = makeProcessor (error);
    ASSERT_NE (processor, nullptr) << error;

    // The processor is compared straight after construction, without prepareToPlay: the parameters
    // must be complete by the time the constructor returns.
    const auto diffs = parameterDifferences (*processor);
    if (! diffs.empty())
        ADD_FAILURE() << diffs.report();
}

TEST (ParameterManifest, DestinationRegistryMatchesTheManifest)
{
    ASSERT_TRUE (manifest().errors.empty() && (int) manifest().rows.size() == kManifestRows) << "the manifest is broken";
    std::string error;
    auto processor = makeProcessor (error);
    ASSERT_NE (processor, nullptr) << error;

    // Uses a processor of its own, so the registry is seen as the constructor left it and the two
    // tests can run in any order or alone.
    const auto diffs = registryDifferences (*processor);
    if (! diffs.empty())
        ADD_FAILURE() << diffs.report();
}
