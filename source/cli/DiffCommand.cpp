/*
 * Compares two sound files program by program and reports the differences as a table or, with
 * --json, as one JSON object. Both files are read into Programs first; each pair that can be
 * matched becomes a Row, and the finished rows feed the count, the output and the exit code. Two
 * single programs give one row, two slotted files give a row for each slot they share. The output
 * code takes the two names from the first field of each comparison, so a comparison must hold at
 * least one field, equal or not.
 */
#include "cli/ProgramSources.h"
#include "cli/Subcommand.h"
#include "data/ProgramComparison.h"
#include <ostream>

namespace zdrtool
{
namespace
{
struct Row
{
    juce::String slot; ///< "A1", or "-" for two single programs
    x47263_data::ProgramComparison comparison;
};

// Joins the names of the changed fields and then the offsets of changed bytes that belong to no
// field. With a changed field "Name" and otherBytes 12 and 40 the text is "differs: Name, bytes 12
// 40"; a lone offset 12 gives "byte 12".
juce::String describe (const x47263_data::ProgramComparison& comparison)
{
    if (! comparison.differs())
        return "same";

    juce::StringArray parts;

    for (const auto& field : comparison.fields)
        if (field.differs())
            parts.add (field.name);

    if (! comparison.otherBytes.empty())
    {
        juce::StringArray offsets;

        for (auto offset : comparison.otherBytes)
            offsets.add (juce::String (offset));

        parts.add ((comparison.otherBytes.size() == 1 ? "byte " : "bytes ") + offsets.joinIntoString (" "));
    }

    return "differs: " + parts.joinIntoString (", ");
}

// Lists equal slots too, with "differs" false and empty arrays, so a reader can tell an equal slot
// from one that was not compared.
juce::var toJson (const juce::File& a, const juce::File& b, const std::vector<Row>& rows, int differing)
{
    juce::Array<juce::var> slots;

    for (const auto& row : rows)
    {
        // The object is reference counted: the juce::var made from it at the end of the loop body
        // takes it over, so it needs no delete.
        auto* slot = new juce::DynamicObject();
        slot->setProperty ("slot", row.slot);
        slot->setProperty ("nameA", row.comparison.fields.front().before);
        slot->setProperty ("nameB", row.comparison.fields.front().after);
        slot->setProperty ("differs", row.comparison.differs());

        juce::Array<juce::var> fields, bytes;

        for (const auto& field : row.comparison.fields)
        {
            if (! field.differs())
                continue;

            auto* f = new juce::DynamicObject();
            f->setProperty ("field", field.name);
            f->setProperty ("a", field.before);
            f->setProperty ("b", field.after);
            fields.add (juce::var (f));
        }

        for (auto offset : row.comparison.otherBytes)
            bytes.add (offset);

        slot->setProperty ("fields", fields);
        slot->setProperty ("otherBytes", bytes);
        slots.add (juce::var (slot));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("a", a.getFullPathName());
    root->setProperty ("b", b.getFullPathName());
    root->setProperty ("slots", slots);
    root->setProperty ("differing", differing);
    return juce::var (root);
}
} // namespace

int runDiff (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto given = parseArguments (arguments, "diff", { 2, { "--json" }, refusesSlots }, err);

    if (! given)
        return exitUsage;

    Programs programs[2];
    juce::File files[2];

    for (int i = 0; i < 2; ++i)
    {
        files[i] = given->file (i);
        const auto format = formatOf (files[i]);

        if (format == Format::unknown || format == Format::csv)
        {
            err << "zdrtool diff: A and B are library (.zdrlib), program (.zdrprog), SysEx (.syx), MIDI (.mid), zip (.zip) or hex text (.txt) files, "
                   "told by their extension"
                << std::endl;
            return exitUsage;
        }

        // The first file that fails ends the command with the code from readPrograms, so nothing
        // is compared unless both were read.
        if (const auto code = readPrograms (files[i], format, {}, programs[i], err); code != 0)
            return code;
    }

    // A single program has no slot to match against a library's, so a mixed pair is refused as a
    // usage error.
    if (programs[0].single != programs[1].single)
    {
        err << "zdrtool diff: a program file compares with a program file, a library or SysEx file with a library or SysEx file" << std::endl;
        return exitUsage;
    }

    std::vector<Row> rows;

    if (programs[0].single)
        rows.push_back ({ "-", x47263_data::ProgramComparison::of (programs[0].program, programs[1].program) });

    // Slots both hold (a SysEx file may hold a few).
    for (auto slot : programs[0].slots)
        if (std::find (programs[1].slots.begin(), programs[1].slots.end(), slot) != programs[1].slots.end())
            rows.push_back ({ x47263_data::LibraryData::getSlotName (slot),
                              x47263_data::ProgramComparison::of (programs[0].library.getProgram (slot), programs[1].library.getProgram (slot)) });

    // Counted once, so the JSON, the summary line and the exit code cannot disagree. With no
    // shared slot it is 0: the command prints "0 of 0 programs differ" and returns 0.
    const auto differing = (int) std::count_if (rows.begin(), rows.end(), [] (const Row& r) { return r.comparison.differs(); });

    if (given->has ("--json"))
    {
        out << juce::JSON::toString (toJson (files[0], files[1], rows, differing)) << std::endl;
    }
    else
    {
        out << "Slot  " << juce::String ("A").paddedRight (' ', 18) << juce::String ("B").paddedRight (' ', 18) << "\n";

        for (const auto& row : rows)
            out << row.slot.paddedRight (' ', 6) << row.comparison.fields.front().before.paddedRight (' ', 18)
                << row.comparison.fields.front().after.paddedRight (' ', 18) << describe (row.comparison) << "\n";

        // The wording follows the number compared, not the number that differs: "1 of 1 program
        // differs", but "1 of 32 programs differ".
        out << differing << " of " << (int) rows.size() << (rows.size() == 1 ? " program differs" : " programs differ") << std::endl;
    }

    // As diff(1): 0 the same, 1 different.
    return differing > 0 ? 1 : 0;
}
} // namespace zdrtool
