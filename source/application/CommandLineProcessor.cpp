/*
 * Finds at most one document in a command line and passes it to the startup process to open. The
 * text is split into tokens, the first token with a known extension decides the kind, and its path
 * is resolved against the caller's working folder. The flag set on the way is read once, after the
 * first device scan, so a line processed later no longer holds back automatic reception.
 */
#include "application/CommandLineProcessor.h"
#include "application/ApplicationStartupProcess.h"
#include "foundation/ModalDialogState.h"

namespace x47263_application
{
CommandLineProcessor::CommandLineProcessor (ApplicationStartupProcess& startupProcess) : startup (startupProcess) {}

// A space or closing quote ends a token, so "a b.syx" c in this form gives a b.syx, an empty token
// and c. The empty one has no extension and matches no kind.
juce::StringArray CommandLineProcessor::tokenise (const juce::String& commandLine)
{
    juce::StringArray tokens;
    juce::String current;
    bool quoted = false;

    for (auto p = commandLine.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (quoted)
        {
            if (c == '"')
            {
                tokens.add (current);
                current.clear();
                quoted = false;
            }
            else
            {
                current += juce::String::charToString (c);
            }
        }
        else if (c == '"')
        {
            quoted = true;
        }
        else if (c == ' ')
        {
            tokens.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }

    // Keeps the last token, which no space follows, and the text after an unclosed quote.
    if (current.isNotEmpty())
        tokens.add (current);

    return tokens;
}

// Matches a whole token, case included.
bool CommandLineProcessor::hasOption (const juce::String& commandLine, const juce::String& option)
{
    return tokenise (commandLine).contains (option);
}

juce::String CommandLineProcessor::extensionOf (const juce::String& path)
{
    // Cutting at the last slash keeps a folder's dot out: a.b/file has no extension. Without a
    // slash, -1 + 1 keeps the whole path.
    const auto name = path.substring (path.lastIndexOfChar ('/') + 1);
    const auto dot = name.lastIndexOfChar ('.');
    return dot < 0 ? juce::String() : name.substring (dot);
}

CommandLineDocument CommandLineProcessor::findDocument (const juce::StringArray& tokens, const juce::File& workingFolder)
{
    for (int i = 0; i < tokens.size(); ++i)
    {
        const auto& token = tokens[i];

        if (token.startsWith ("-NS"))
        {
            // The next token is this option's value and must not be taken for a document.
            ++i;
            continue;
        }

        if (token.startsWithChar ('-'))
            continue;

        const auto extension = extensionOf (token);
        auto kind = CommandLineDocument::Kind::none;

        if (extension.equalsIgnoreCase (".zdrlib"))
            kind = CommandLineDocument::Kind::library;
        else if (extension.equalsIgnoreCase (".zdrprog"))
            kind = CommandLineDocument::Kind::program;
        else if (extension.equalsIgnoreCase (".zdrpreset"))
            kind = CommandLineDocument::Kind::preset;
        else if (extension.equalsIgnoreCase (".syx"))
            kind = CommandLineDocument::Kind::sysEx;

        if (kind != CommandLineDocument::Kind::none)
            return { kind, workingFolder.getChildFile (token) };
    }

    return {};
}

void CommandLineProcessor::processCommandLine (const juce::String& commandLine, const juce::File& workingFolder)
{
    // The request is dropped, not kept for later.
    if (ui::ModalDialogState::getInstance()->isModalDialogOpen())
        return;

    const auto document = findDocument (tokenise (commandLine), workingFolder);

    switch (document.kind)
    {
        case CommandLineDocument::Kind::library:
        case CommandLineDocument::Kind::program:
        case CommandLineDocument::Kind::sysEx:
            startup.documentOpenedAtLaunch = true;
            startup.openDocument (document);
            break;

        case CommandLineDocument::Kind::preset:
            // The flag stays unset, so a preset does not stop the library's reception.
            startup.openDocument (document);
            break;

        case CommandLineDocument::Kind::none:
            break;
    }
}
} // namespace x47263_application
