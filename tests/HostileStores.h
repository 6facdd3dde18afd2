#pragma once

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
}
