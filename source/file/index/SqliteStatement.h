/*
 * Wraps one sqlite3_stmt from its preparation to its finalizing. Values are bound first, with
 * calls that can be chained; next() then walks the rows for the column readers, while run() makes
 * a single step and resets. As in SQLite, bind indexes count from 1 and columns from 0.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <sqlite3.h>
#include <string>

namespace file::index
{
/** One prepared statement; every value is bound, never spliced into the text. */
class Statement
{
public:
    Statement (sqlite3* db, const char* sql)
    {
        // A null connection or SQL that does not compile leaves the pointer null: isValid() tells,
        // and next() and run() answer false.
        if (db == nullptr || sqlite3_prepare_v2 (db, sql, -1, &statement, nullptr) != SQLITE_OK)
            statement = nullptr;
    }

    ~Statement() { sqlite3_finalize (statement); }
    Statement (const Statement&) = delete;
    Statement& operator= (const Statement&) = delete;

    bool isValid() const noexcept { return statement != nullptr; }

    Statement& bind (int index, const juce::String& text)
    {
        // SQLITE_TRANSIENT has SQLite copy the text at once, so a temporary string may be passed.
        sqlite3_bind_text (statement, index, text.toRawUTF8(), -1, SQLITE_TRANSIENT);
        return *this;
    }

    Statement& bind (int index, juce::int64 value)
    {
        sqlite3_bind_int64 (statement, index, value);
        return *this;
    }

    /** True while there is a row. */
    bool next() { return statement != nullptr && sqlite3_step (statement) == SQLITE_ROW; }

    bool run()
    {
        if (statement == nullptr)
            return false;

        const auto result = sqlite3_step (statement);
        // Resetting lets the statement run again. The bound values survive this, while reset()
        // clears them too.
        sqlite3_reset (statement);
        return result == SQLITE_DONE || result == SQLITE_ROW;
    }

    void reset()
    {
        sqlite3_reset (statement);
        sqlite3_clear_bindings (statement);
    }

    juce::String text (int column) const
    {
        // The text is fetched before its length, because the fetch may convert the column and the
        // length is that of the converted form. SQLite's pointer lasts only until the next step or
        // reset, hence the copy; NULL gives an empty string.
        const auto* value = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
        return value != nullptr ? juce::String::fromUTF8 (value, sqlite3_column_bytes (statement, column)) : juce::String();
    }

    Statement& bind (int index, const void* data, size_t size)
    {
        sqlite3_bind_blob (statement, index, data, (int) size, SQLITE_TRANSIENT);
        return *this;
    }

    juce::int64 integer (int column) const { return sqlite3_column_int64 (statement, column); }

    juce::MemoryBlock blob (int column) const
    {
        const auto* value = sqlite3_column_blob (statement, column);
        return value != nullptr ? juce::MemoryBlock (value, (size_t) sqlite3_column_bytes (statement, column)) : juce::MemoryBlock();
    }

    std::string bytes (int column) const
    {
        const auto* value = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
        return value != nullptr ? std::string (value, (size_t) sqlite3_column_bytes (statement, column)) : std::string();
    }

private:
    sqlite3_stmt* statement = nullptr;
};
} // namespace file::index
