/*
 * Reads where fonts would be scanned from, tests those folders without opening any font, and
 * writes a reduced list back into the environment. limitFontScan() drives this:
 * frameworkFontFolders() yields absolute paths, checkFontFolders() walks each of them, and the
 * folders that pass become the new JUCE_FONT_PATH. The recursive walk() carries one Walk record by
 * reference, which holds the entries left, the folders on the way down and what was found.
 * checkXAuthority() stands apart and does the same kind of test on a single path. Both work by
 * changing environment variables, so they have no effect on a library that has read these already.
 */
#include "app/StartFiles.h"

#include "units/SafeFile.h"
#include "units/Utf8Text.h"

#include <expat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace startfiles
{
namespace
{
    // as the scan's hasFileExtension ("ttf;pfb;pcf;otf"): the last one, in any case
    bool hasFontExtension (const std::string& name)
    {
        // Only the part after the last dot counts: "a.pcf.gz" gives "gz" and is no font, while
        // ".ttf" gives "ttf" and is one.
        const auto dot = name.rfind ('.');

        if (dot == std::string::npos)
            return false;

        auto extension = name.substr (dot + 1);

        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which bytes above 127 become where char is signed.
        for (auto& c : extension)
            c = (char) std::tolower ((unsigned char) c);

        return extension == "ttf" || extension == "pfb" || extension == "pcf" || extension == "otf";
    }

    // unsafe still leaves usable folders in Walk::safeBelow; tooMany ends the whole walk, and what
    // was gathered until then is not used.
    enum class Verdict { safe, unsafe, tooMany };

    // State shared by the recursive calls of walk() for one top folder. A call adds its own folder
    // to above and takes it off again before it returns, so above describes the current path only.
    struct Walk
    {
        int entriesLeft = maxFontFolderEntries;
        std::vector<std::pair<dev_t, ino_t>> above;     // the folders on the way down, this one last
        std::vector<std::string> safeBelow;             // safe folders below unsafe ones
        std::string firstProblem;
        int problems = 0;

        // Keeps the text of the first problem only and counts the rest, so that the caller can
        // report one line such as "... (and 2 more)" for three problems.
        void note (const std::string& entry, const char* why)
        {
            if (problems++ == 0)
                firstProblem = utf8text::escaped (entry).quoted().toStdString() + " " + why;
        }

        // Compares device and inode, not paths, because a link gives the same folder another path.
        // Two links side by side to one folder are not a loop: the first has left the list when
        // the second is met, and the folder is simply walked twice.
        bool isAbove (const struct stat& info) const
        {
            for (auto& folder : above)
                if (folder.first == info.st_dev && folder.second == info.st_ino)
                    return true;

            return false;
        }
    };

    // Walks the folder as the scan does: every entry but names of dots only,
    // into every folder, links followed. Safe when nothing the scan would
    // reach there can stop it.
    Verdict walk (const std::string& path, const struct stat& self, Walk& w)
    {
        DIR* dir = ::opendir (path.c_str());

        if (dir == nullptr)
            return Verdict::safe;   // the scan finds nothing there either

        // Added before any entry is read, so that a link to this very folder is recognised as
        // well. Every way out below this point passes the pop_back() and the closedir().
        w.above.emplace_back (self.st_dev, self.st_ino);
        bool safe = true, tooMany = false;
        std::vector<std::string> safeHere;

        while (auto* entry = ::readdir (dir))
        {
            const std::string name (entry->d_name);

            if (name.find_first_not_of ('.') == std::string::npos)
                continue;

            // Counts before anything is known about the entry, so files that are no fonts use up
            // the allowance too. With 100000 allowed, the 100000th entry brings the count to 0 and
            // is still looked at; the next one brings it to -1 and ends the walk.
            if (--w.entriesLeft < 0)
            {
                tooMany = true;
                break;
            }

            // The root is replaced by an empty string so that its children become "/usr" and not
            // "//usr".
            const auto child = (path == "/" ? std::string() : path) + "/" + name;

            if (! utf8text::isValid (name))
            {
                w.note (child, "is not named in UTF-8");
                safe = false;
                continue;
            }

            // stat() follows links, so a link is judged by what it points to. It does not open the
            // file, so a FIFO cannot block here.
            struct stat info {};

            if (::stat (child.c_str(), &info) != 0)
                continue;   // a broken link: the scan cannot open it either

            if (S_ISDIR (info.st_mode))
            {
                // Has to come before the recursion, which would otherwise go round the loop until
                // the entries ran out.
                if (w.isAbove (info))
                {
                    w.note (child, "links back to a folder above it");
                    safe = false;
                    continue;
                }

                const auto below = walk (child, info, w);

                if (below == Verdict::tooMany)
                {
                    tooMany = true;
                    break;
                }

                // A child that passed is only held here for now. Whether it must be listed by
                // itself depends on this folder's own verdict, known after the last entry.
                if (below == Verdict::safe)
                    safeHere.push_back (child);
                else
                    safe = false;
            }
            else if (hasFontExtension (name) && ! S_ISREG (info.st_mode))
            {
                w.note (child, "is not a regular file");
                safe = false;
            }
        }

        ::closedir (dir);
        w.above.pop_back();

        if (tooMany)
            return Verdict::tooMany;

        // A folder that passes is listed whole by its parent, so its children are named only when
        // it fails. Say A holds B, which passes, and C, which holds a FIFO "x.ttf" and a folder D
        // that passes: C adds C/D, then A adds A/B, and neither A nor C is listed.
        if (! safe)
            w.safeBelow.insert (w.safeBelow.end(), safeHere.begin(), safeHere.end());

        return safe ? Verdict::safe : Verdict::unsafe;
    }

    // the scan's list is split at these
    bool fitsTheList (const juce::String& folder)
    {
        return ! folder.containsAnyOf (";,");
    }

    //==============================================================================
    // The <dir> children of the document element, as the framework takes them.
    struct FontsConf
    {
        // Depth counts the open elements: the document element is 1 and its children are 2.
        // start() raises it before comparing and end() compares before lowering it, so both see 2
        // for the same <dir>.
        int depth = 0;
        bool inDir = false, xdg = false;
        std::string text;
        std::vector<std::pair<std::string, bool>> dirs;   // text, prefix="xdg"

        static void start (void* data, const XML_Char* name, const XML_Char** attributes)
        {
            auto& c = *static_cast<FontsConf*> (data);

            if (++c.depth == 2 && std::strcmp (name, "dir") == 0)
            {
                c.inDir = true;
                c.xdg = false;
                c.text.clear();

                // Expat passes attributes as name and value in turn, ended by a null pointer,
                // hence the step of two.
                for (auto** a = attributes; a[0] != nullptr; a += 2)
                    if (std::strcmp (a[0], "prefix") == 0)
                        c.xdg = std::strcmp (a[1], "xdg") == 0;
            }
        }

        static void end (void* data, const XML_Char*)
        {
            auto& c = *static_cast<FontsConf*> (data);

            if (c.depth-- == 2 && c.inDir)
            {
                c.dirs.emplace_back (c.text, c.xdg);
                c.inDir = false;
            }
        }

        // Expat may hand over one run of text in several pieces, so each piece is appended and the
        // whole is taken in end(). The pieces are not null-terminated; the length is what bounds
        // them.
        static void characters (void* data, const XML_Char* s, int length)
        {
            auto& c = *static_cast<FontsConf*> (data);

            if (c.inDir)
                c.text.append (s, (size_t) length);
        }
    };

    // On failure conf may already hold folders read before the error, so the caller must drop it.
    bool parseFontsConf (const juce::MemoryBlock& bytes, FontsConf& conf)
    {
        XML_Parser parser = XML_ParserCreate (nullptr);

        if (parser == nullptr)
            return false;

        XML_SetUserData (parser, &conf);
        XML_SetElementHandler (parser, FontsConf::start, FontsConf::end);
        XML_SetCharacterDataHandler (parser, FontsConf::characters);
        // Keeps the parser from loading an external DTD, so only the bytes passed in are read.
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);

        // The whole file goes in as one final piece, so an unfinished document counts as an error.
        // The cast to int cannot overflow, since the caller reads at most maxFontsConfBytes.
        const bool parsed = XML_Parse (parser, static_cast<const char*> (bytes.getData()), (int) bytes.getSize(), XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree (parser);
        return parsed;
    }

    juce::StringArray fontsConfFolders()
    {
        for (auto* path : { "/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf",
                            "/usr/local/etc/fonts/fonts.conf", "/usr/share/defaults/fonts/fonts.conf" })
        {
            const auto read = safefile::readRegularFile (juce::File (path), maxFontsConfBytes);
            FontsConf conf;

            // The record is new for each path, so nothing from a file that failed to parse reaches
            // the next one. The first file that parses decides, even if it names no folder.
            if (read.outcome != safefile::ReadResult::ok || ! parseFontsConf (read.data, conf))
                continue;

            // a relative XDG_DATA_HOME is none, as the desktop's rules have it
            auto dataHome = utf8text::environmentValue ("XDG_DATA_HOME").value_or (juce::String()).trim();

            // Covers an unset variable too, as its empty text is not absolute. With this default,
            // an xdg entry "fonts" becomes .local/share/fonts under the home folder, because
            // juce::File expands the "~".
            if (! juce::File::isAbsolutePath (dataHome))
                dataHome = "~/.local/share";

            juce::StringArray folders;

            for (auto& [bytes, xdg] : conf.dirs)
            {
                // Text that is not valid UTF-8 turns empty here and is then dropped like a blank
                // entry.
                const auto text = utf8text::toString (bytes).value_or (juce::String()).trim();

                if (text.isNotEmpty())
                    folders.add (xdg ? juce::File (dataHome).getChildFile (text).getFullPathName() : text);
            }

            return folders;
        }

        return {};
    }
}

//==============================================================================
FontFolders checkFontFolders (const juce::StringArray& folders)
{
    // The order of the input is kept, with a failed folder replaced in its place by the folders
    // below it that passed.
    FontFolders result;

    for (auto& folder : folders)
    {
        const std::string path (folder.toRawUTF8());
        struct stat info {};

        if (::stat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
            continue;   // holds no fonts

        Walk w;
        const auto verdict = walk (path, info, w);
        const auto shown = utf8text::escaped (path).quoted();

        if (verdict == Verdict::tooMany)
        {
            result.problems.add ("the font folder " + shown + " is not scanned: it holds more than "
                                 + juce::String (maxFontFolderEntries) + " entries");
            continue;
        }

        juce::StringArray take;

        if (verdict == Verdict::safe)
        {
            take.add (folder);
        }
        else
        {
            // safeBelow holds only names that passed the UTF-8 check in walk(), below a path that
            // came from a juce::String, so converting back loses nothing.
            for (auto& below : w.safeBelow)
                take.add (juce::String::fromUTF8 (below.data(), (int) below.size()));

            result.problems.add ("the font folder " + shown + " is not scanned: " + juce::String (w.firstProblem)
                                 + (w.problems > 1 ? " (and " + juce::String (w.problems - 1) + " more)" : juce::String())
                                 + (take.isEmpty() ? juce::String() : "; the folders below it without such entries are"));
        }

        // Only the listed path itself must be free of separators. A folder deeper inside may hold
        // ';' in its name, since it is reached by walking and never written into the list.
        for (auto& f : take)
        {
            if (fitsTheList (f))
                result.folders.add (f);
            else
                result.problems.add ("the font folder " + utf8text::escaped (f).quoted() + " is not scanned: its name holds ';' or ','");
        }
    }

    return result;
}

juce::StringArray frameworkFontFolders (juce::StringArray& problems)
{
    juce::StringArray folders;

    if (const char* set = std::getenv ("JUCE_FONT_PATH"))
    {
        if (const auto text = utf8text::fromCString (set))
        {
            // Either separator splits, and blank pieces are dropped. "/a;;b," taken in the working
            // directory /home/u ends up as "/a" and "/home/u/b".
            folders.addTokens (*text, ";,", "");
            folders.removeEmptyStrings (true);
        }
        else
        {
            problems.add ("JUCE_FONT_PATH " + utf8text::escaped (std::string (set)).quoted()
                          + " is not valid UTF-8: the font folders of fonts.conf are scanned instead");
        }
    }

    if (folders.isEmpty())
        folders = fontsConfFolders();

    if (folders.isEmpty())
        folders.add ("/usr/X11R6/lib/X11/fonts");

    // as the scan takes each of them
    juce::StringArray absolute;

    for (auto& f : folders)
        absolute.add ((juce::File::isAbsolutePath (f) ? juce::File (f) : juce::File::getCurrentWorkingDirectory().getChildFile (f)).getFullPathName());

    // Compares case-sensitively, as two folders may differ in case alone.
    absolute.removeDuplicates (false);
    return absolute;
}

juce::StringArray limitFontScan()
{
    // The old JUCE_FONT_PATH must be read before it is overwritten below, so a second call would
    // start from the list the first one left.
    juce::StringArray problems;
    const auto checked = checkFontFolders (frameworkFontFolders (problems));
    problems.addArray (checked.problems);

    // (an empty list would send the scan back to fonts.conf: a path that is
    // no folder gives it nothing)
    const auto list = checked.folders.isEmpty() ? juce::String ("/dev/null") : checked.folders.joinIntoString (";");
    ::setenv ("JUCE_FONT_PATH", list.toRawUTF8(), 1);
    return problems;
}

juce::String checkXAuthority()
{
    // where the X library looks
    std::string path;

    if (const char* set = std::getenv ("XAUTHORITY"))
        path = set;
    else if (const char* home = std::getenv ("HOME"))
        path = std::string (home) + "/.Xauthority";

    struct stat info {};

    // An absent file and a regular one both leave the environment alone. stat() follows links, so
    // a link to a regular file passes.
    if (path.empty() || ::stat (path.c_str(), &info) != 0 || S_ISREG (info.st_mode))
        return {};

    ::setenv ("XAUTHORITY", "", 1);
    return "the X authority file " + utf8text::escaped (path).quoted() + " is not a regular file: it is not used";
}
}
