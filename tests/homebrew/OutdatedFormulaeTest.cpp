/*
 * Checks the decoding of Homebrew's whole outdated answer, from a recorded file, from small
 * documents and from output that is no such document. Only the formulae list is needed, and it
 * decodes completely or throws.
 */
#include "homebrew/OutdatedFormulae.h"

#include "JsonDocuments.h"

TEST(OutdatedFormulaeTest, ReadsARecordedAnswerInOrderAndIgnoresTheCasks)
{
    const auto outdated = OutdatedFormulae::fromJson(homebrewFixture(QStringLiteral("outdated-formulae.json")));
    // Versions stay text exactly as Homebrew writes them, including the revision in 7.4.33_6, and
    // several installed versions keep their order.
    EXPECT_EQ(outdated.formulae,
              (QList<OutdatedFormula>{
                  {"php", {"8.3.3", "8.3.2"}, "8.3.4", false, std::nullopt},
                  {"php@8.1", {"8.1.26"}, "8.1.27", true, "8.1.26"},
                  {"orvandel/php/php@7.4", {"7.4.33_6"}, "7.4.33_7", false, std::nullopt},
              }));
}

TEST(OutdatedFormulaeTest, DecodesTheDocumentOrFailsAsAWhole)
{
    const struct
    {
        const char *document;
        // Zero and -1 are different outcomes: an empty list means nothing is outdated, while a
        // missing, null or misspelt one is an error. In the last case the first formula is
        // complete, but the second lacks current_version, so neither is returned.
        qsizetype formulae; // -1: the document fails
    } cases[] = {
        {R"({"formulae": [], "casks": [{"name": "firefox", "installed_versions": ["123.0"]}]})", 0},
        {R"({"formulae": []})", 0},
        {R"({"casks": []})", -1},
        {R"({"formulae": null})", -1},
        {R"({"formulae": {}})", -1},
        {R"({"Formulae": []})", -1},
        {R"({"formulae": [{"name": "php", "installed_versions": ["8.3.3"], "current_version": "8.3.4",
             "pinned": false}]})",
         1},
        {R"({"formulae": [{"name": "php", "installed_versions": ["8.3.3"], "current_version": "8.3.4",
             "pinned": false}, {"name": "php@8.2", "installed_versions": ["8.2.16"], "pinned": false}]})",
         -1},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.document);
        const auto document = jsonObject(entry.document);
        if (entry.formulae < 0)
            EXPECT_THROW(OutdatedFormulae::fromJson(document), DecodingError);
        else
            EXPECT_EQ(OutdatedFormulae::fromJson(document).formulae.size(), entry.formulae);
    }
}

TEST(OutdatedFormulaeTest, OutputThatIsNoDocumentFails)
{
    for (const char *output : {"", "Error: Could not update Homebrew.", "[]"}) {
        SCOPED_TRACE(output);
        // Parsing sits inside the check because either step may throw: the first two outputs are
        // not JSON at all, while [] parses but is no object.
        EXPECT_THROW(OutdatedFormulae::fromJson(JsonCoding::parse(QByteArray(output))), DecodingError);
    }
}
