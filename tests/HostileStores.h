#pragma once

#include "app/RecallStoreFile.h"
#include "app/XmlReader.h"

#include <string>
#include <vector>

//==============================================================================
/** Stores built to get past a checker that reads XML differently from the
    parser behind it: what one takes for a quoted value, a comment or a CDATA
    section, the other reads as markup. Each must be refused as a whole. */
namespace hostilestores
{
    struct Shape
    {
        const char* what;
        std::string text;
    };

    inline std::string repeated (const std::string& s, int times)
    {
        std::string out;
        out.reserve (s.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            out += s;

        return out;
    }

    inline std::string deepNesting()    { return repeated ("<V>", 200000); }

    // an entity that names itself, through a character reference a checker takes for a whole one
    inline const std::string recursiveEntity = "<!DOCTYPE d [<!ENTITY e \"&#38;e;\">]>";

    // an entity whose text is a unit the file never shows in plain text
    inline const std::string unitEntity =
        "<!DOCTYPE d [<!ENTITY e \"<VeskSnapshot><Vesk6420 Name='Injected'/></VeskSnapshot>\">]>";

    inline std::vector<Shape> shapes()
    {
        return {
            { "200,000 nested elements",
              "<VeskRecallData><VeskSnapshot>" + deepNesting() },
            { "quote inside a closing tag, nesting behind it",
              "<VeskRecallData><a></a \">" + deepNesting() + "\"</VeskRecallData>" },
            { "unquoted attribute value, nesting behind it",
              "<VeskRecallData><a b=z\">" + deepNesting() + "\"</a></VeskRecallData>" },
            { "comment begun inside a closing tag hides a recursive entity",
              recursiveEntity + "<VeskRecallData><a></a <!-- >&e; --></VeskRecallData>" },
            { "CDATA begun inside a closing tag hides a recursive entity",
              recursiveEntity + "<VeskRecallData><a></a <![CDATA[ >&e; ]]></VeskRecallData>" },
            { "comment begun inside a closing tag hides an entity that makes a unit",
              unitEntity + "<VeskRecallData><a></a <!-- >&e; --></VeskRecallData>" },
            { "CDATA begun inside a closing tag hides an entity that makes a unit",
              unitEntity + "<VeskRecallData><a></a <![CDATA[ >&e; ]]></VeskRecallData>" },
            { "an entity that makes a unit, used plainly",
              unitEntity + "<VeskRecallData>&e;</VeskRecallData>" },
            { "a document type alone",
              "<!DOCTYPE VeskRecallData><VeskRecallData><VeskSnapshot><Vesk6420 Name='A'/></VeskSnapshot></VeskRecallData>" },
        };
    }

    //==============================================================================
    /** A store at one of the bounds of what a store may hold, and the same
        store one past it. The store at the bound holds one unit, named
        `name`, and reads as any store; the one past it is refused whole. */
    struct Bound
    {
        const char* what;
        const char* fileName;       // ".xml" or ".txt" by the kind of store
        std::string atBound, pastBound;
        std::string name;
    };

    inline std::string oneUnitXml (const std::string& inSnapshot, const std::string& afterSnapshot = {},
                                   const std::string& name = "Vox")
    {
        return "<VeskRecallData><VeskSnapshot>" + inSnapshot + "<Vesk6420 Model=\"6420\" Name=\"" + name
             + "\"/></VeskSnapshot>" + afterSnapshot + "</VeskRecallData>";
    }

    /** A 6430 record of the old text store with this many fields, the name
        after the model number, and `tail` after the last comma (no field). */
    inline std::string record6430 (const std::string& name, int numFields = 257, const std::string& tail = {})
    {
        return "6430" + name + "," + repeated ("0,", numFields - 1) + tail;
    }

    /** A name of `bytes` UTF-8 bytes: the character (U+4E00 unless given)
        as often as fits, then 'a's. */
    inline std::string nameOfBytes (size_t bytes, const std::string& character = "\xe4\xb8\x80")
    {
        return repeated (character, (int) (bytes / character.size())) + std::string (bytes % character.size(), 'a');
    }

    /** The largest start tag the other bounds allow (the most attributes,
        each with the longest name and value), padded with white space to
        `bytes` in all. */
    inline std::string startTagOfBytes (size_t bytes)
    {
        std::string tag = "<a";

        for (size_t i = 0; i < xmlreader::maxAttributes; ++i)
        {
            const auto n = "n" + std::to_string (i);
            tag += " " + std::string (xmlreader::maxNameBytes - n.size(), 'x') + n + "=\""
                 + std::string (RecallStoreFile::maxValueBytes, 'v') + "\"";
        }

        return tag + std::string (bytes - tag.size() - 2, ' ') + "/>";
    }

    inline std::vector<Bound> bounds()
    {
        using namespace RecallStoreFile;
        using xmlreader::maxNameBytes;
        using xmlreader::maxMarkupBytes;
        const auto elements = (int) maxElements - 3;         // beside the root, the snapshot and the unit
        const auto header = std::string (textHeader) + "\r\n";
        const auto record = record6430 ("Vox");
        const auto recordOfLength = [&record] (int bytes) { return record + std::string ((size_t) bytes - record.size(), 'x'); };

        return {
            { "elements",     "Elements.xml",  oneUnitXml (repeated ("<a/>", elements)),
                                               oneUnitXml (repeated ("<a/>", elements + 1)), "Vox" },
            { "snapshots",    "Snapshots.xml", oneUnitXml ({}, repeated ("<VeskSnapshot/>", (int) maxSnapshots - 1)),
                                               oneUnitXml ({}, repeated ("<VeskSnapshot/>", (int) maxSnapshots)), "Vox" },
            { "attribute value bytes", "Name.xml", oneUnitXml ({}, {}, std::string (maxValueBytes, 'N')),
                                               oneUnitXml ({}, {}, std::string (maxValueBytes + 1, 'N')),
                                               std::string (maxValueBytes, 'N') },
            { "text element bytes", "Text.xml", oneUnitXml (std::string (maxTextBytes, 't')),
                                               oneUnitXml (std::string (maxTextBytes + 1, 't')), "Vox" },
            { "element name bytes", "ElementName.xml", oneUnitXml ("<" + nameOfBytes (maxNameBytes) + "/>"),
                                               oneUnitXml ("<" + nameOfBytes (maxNameBytes + 1) + "/>"), "Vox" },
            { "attribute name bytes", "AttributeName.xml", oneUnitXml ("<a " + nameOfBytes (maxNameBytes) + "=\"\"/>"),
                                               oneUnitXml ("<a " + nameOfBytes (maxNameBytes + 1) + "=\"\"/>"), "Vox" },
            // a piece of markup is as long as the parser takes in before a handler sees it
            { "start tag bytes", "Tag.xml",    oneUnitXml (startTagOfBytes (maxMarkupBytes)),
                                               oneUnitXml (startTagOfBytes (maxMarkupBytes + 1)), "Vox" },
            { "comment bytes", "Comment.xml",  oneUnitXml ("<!--" + std::string (maxMarkupBytes - 7, 'c') + "-->"),
                                               oneUnitXml ("<!--" + std::string (maxMarkupBytes - 6, 'c') + "-->"), "Vox" },
            { "processing instruction bytes", "Instruction.xml",
                                               oneUnitXml ("<?p " + std::string (maxMarkupBytes - 6, 'i') + "?>"),
                                               oneUnitXml ("<?p " + std::string (maxMarkupBytes - 5, 'i') + "?>"), "Vox" },
            { "text store lines", "Lines.txt", header + record + repeated ("\r\n", maxTextLines),
                                               header + record + repeated ("\r\n", maxTextLines + 1), "Vox" },
            { "text store line bytes", "Long.txt", header + recordOfLength (maxTextLineBytes) + "\r\n",
                                               header + recordOfLength (maxTextLineBytes + 1) + "\r\n", "Vox" },
            { "text store fields", "Fields.txt", header + record6430 ("Vox", maxTextFields) + "\r\n",
                                               header + record6430 ("Vox", maxTextFields + 1) + "\r\n", "Vox" },
        };
    }
}
