#include "Tool.h"

#include <curl/curl.h>

#include <gmock/gmock.h>

using namespace tooltest;
using testing::EndsWith;
using testing::StartsWith;

namespace {

constexpr const char* someURL = "http://127.0.0.1:1/";

constexpr const char* notASCII = "URL: contains characters that are not ASCII; percent-encode them, and "
                                 "write a host name in Punycode (xn--...)";
constexpr const char* blank =
    "URL: contains blanks or control characters; percent-encode them (a blank is %20)";
constexpr const char* noScheme = "URL: has no scheme; begin it with http://, https://, ftp:// or ftps://";

std::string notATimeout(const std::string& text) {
    return "--timeout: '" + text + "' is not a number of seconds greater than 0 and at most 4000000";
}

} // namespace

TEST(ToolUsage, PrintsItsVersionAndThatOfLibcurl) {
    EXPECT_EQ(runTool({"--version"}),
              succeeded("vantra " VANTRA_TOOL_VERSION "\n" + std::string(curl_version()) + "\n"));
}

TEST(ToolUsage, HelpsWithTheProgramAndWithEachVerb) {
    const Outcome program = runTool({"--help"});
    EXPECT_EQ(program.exitStatus, 0);
    EXPECT_EQ(program.error, "");
    EXPECT_THAT(
        program.output,
        StartsWith("Transfers data over the network.\n"
                   "Usage: vantra [OPTIONS] [VERB]\n"
                   "\n"
                   "Options:\n"
                   "  -h,--help                   Print this help message and exit\n"
                   "  --version                   Print the versions of vantra and libcurl and exit\n"
                   "\n"
                   "Verbs:\n"
                   "  get                         Fetch what a URL names, to standard output or a file\n"));
    EXPECT_THAT(
        program.output,
        EndsWith("\n"
                 "The exit status is 0 on success, 1 on failure, 2 for arguments that cannot be right\n"
                 "and 130 after Ctrl-C.\n"
                 "vantra VERB --help tells a verb's options.\n"));

    const Outcome get = runTool({"get", "--help"});
    EXPECT_EQ(get.exitStatus, 0);
    EXPECT_EQ(get.error, "");
    EXPECT_THAT(get.output, StartsWith("Fetch what a URL names, to standard output or a file\n"
                                       "Usage: vantra get [OPTIONS] URL\n"));
}

TEST(ToolUsage, NeedsAVerbAndItsArguments) {
    EXPECT_EQ(runTool({}), refused("no verb was given; vantra --help lists them"));
    EXPECT_EQ(runTool({"fetch"}), refused("The following argument was not expected: fetch"));
    EXPECT_EQ(runTool({"get"}), refused("URL is required"));
    EXPECT_EQ(runTool({"get", someURL, "--bogus"}),
              refused("The following argument was not expected: --bogus"));
    EXPECT_EQ(runTool({"get", someURL, "second"}),
              refused("The following argument was not expected: second"));
    EXPECT_EQ(runTool({"get", someURL, "-o"}), refused("--output: 1 required FILE missing"));
}

TEST(ToolUsage, KeepsItsErrorOnOneLineThatDoesNothingToATerminal) {
    EXPECT_EQ(runTool({"get", someURL, "--a\nb\x1b[2Jc"}),
              refused("The following argument was not expected: --a b\xEF\xBF\xBD[2Jc"));
}

TEST(ToolUsage, RefusesURLsThatAreNone) {
    EXPECT_EQ(runTool({"get", ""}), refused("URL: must not be empty"));
    EXPECT_EQ(runTool({"get", "http://example.org/a b"}), refused(blank));
    EXPECT_EQ(runTool({"get", "http://example.org/a\nb"}), refused(blank));
    EXPECT_EQ(runTool({"get", "http://example.org/a\x7F"}), refused(blank));
    EXPECT_EQ(runTool({"get", "http://example.org/\xC3\xBC"}), refused(notASCII));
    EXPECT_EQ(runTool({"get", "http://m\xC3\xBCnchen.example/"}), refused(notASCII));
    EXPECT_EQ(runTool({"get", "example.org/path"}), refused(noScheme));
    EXPECT_EQ(runTool({"get", "localhost:8080/path"}), refused(noScheme));
    EXPECT_EQ(runTool({"get", "://example.org/"}), refused(noScheme));
    EXPECT_EQ(runTool({"get", "http:///path"}), refused("URL: has no host"));
    EXPECT_EQ(runTool({"get", "http://"}), refused("URL: has no host"));
    EXPECT_EQ(runTool({"get", "http://[::1/"}), refused("URL: is malformed: Bad IPv6 address"));
    EXPECT_EQ(runTool({"get", "http://example.org:65536/"}),
              refused("URL: is malformed: Port number was not a decimal number between 0 and 65535"));
}

TEST(ToolUsage, RefusesOtherSchemes) {
    for (const char* scheme : {"gopher", "file", "smtp", "sftp", "dict"})
        EXPECT_EQ(runTool({"get", std::string(scheme) + "://example.org/"}),
                  refused("URL: the scheme '" + std::string(scheme) +
                          "' is not supported; use http, https, ftp or ftps"));
}

TEST(ToolUsage, NeverRepeatsAPasswordOfAMalformedURL) {
    EXPECT_EQ(runTool({"get", "http://user:secret@exa@mple.org/"}),
              refused("URL: is malformed: Bad hostname"));
    EXPECT_EQ(runTool({"get", "http://us%00er@example.org/"}),
              refused("URL: is malformed: URL decode error, most likely because of rubbish in the input"));
    EXPECT_EQ(runTool({"get", "http://%FCser@example.org/"}),
              refused("URL (its user name): is not valid UTF-8"));
    EXPECT_EQ(runTool({"get", someURL, "http://user:secret@example.org/"}),
              refused("The following argument was not expected: http://user:~stripped~@example.org/"));
    EXPECT_EQ(runTool({"get", someURL, "--secret=secret", "secret"}),
              refused("The following argument was not expected: --secret"));
}

TEST(ToolUsage, RefusesHeadersThatAreNone) {
    const auto get = [](const std::string& header) { return runTool({"get", "--header", header, someURL}); };
    EXPECT_EQ(get("no colon"), refused("--header: 'no colon' has no ':'"));
    EXPECT_EQ(get(""), refused("--header: '' has no ':'"));
    EXPECT_EQ(get(": value"), refused("--header: ': value' has no name before the ':'"));
    EXPECT_EQ(get(" : value"), refused("--header: ' : value' has no name before the ':'"));
    EXPECT_EQ(get("two words: value"), refused("--header: 'two words' is not a header name"));
    EXPECT_EQ(get("\xC3\xBC: value"), refused("--header: '\xC3\xBC' is not a header name"));
    for (const char* text : {"X: a\r\nY: b", "X: a\nY: b", "X: a\rb", "X: a\tb", "X: a\x1b", "X: \xC2\x9b"})
        EXPECT_EQ(get(text), refused("--header: must not contain line breaks or other control characters"));
}

TEST(ToolUsage, RefusesTimeoutsThatAreNone) {
    for (const char* text : {"", "abc", "0", "0.0", "-1", "1e3", "1,5", "nan", "inf", "4000000.1", "10 s"})
        EXPECT_EQ(runTool({"get", "--timeout", text, someURL}), refused(notATimeout(text)));
    EXPECT_EQ(runTool({"get", "--timeout", "1", "--timeout", "2", someURL}).exitStatus, 2);
}

TEST(ToolUsage, RefusesLoginsThatDoNotFitTogether) {
    EXPECT_EQ(runTool({"get", "--password-file", "x", someURL}), refused("--password-file requires --user"));
    EXPECT_EQ(runTool({"get", "--user", "u:p", someURL}),
              refused("--user: must not contain ':'; give the password with --password-file"));
    EXPECT_EQ(runTool({"get", "--user", "u\nv", someURL}),
              refused("--user: must not contain line breaks or other control characters"));
    EXPECT_EQ(runTool({"get", "--user", "u", "--password-file", "", someURL}),
              refused("--password-file: must not be empty"));
    EXPECT_EQ(runTool({"get", "--user", "u", "http://v@127.0.0.1:1/"}),
              refused("--user: the URL names a user already"));
}

TEST(ToolUsage, RefusesFileNamesThatAreNone) {
    EXPECT_EQ(runTool({"get", "-o", "", someURL}), refused("--output: must not be empty"));
    EXPECT_EQ(runTool({"get", "-o", "folder/", someURL}),
              refused("--output: 'folder/' names a folder, not a file"));
    EXPECT_EQ(runTool({"get", "--cacert", "", someURL}), refused("--cacert: must not be empty"));
}

TEST(ToolUsage, RefusesHTTPOptionsForFTP) {
    EXPECT_EQ(runTool({"get", "--header", "X: y", "ftp://127.0.0.1:1/f"}),
              refused("--header: needs an http or https URL"));
    EXPECT_EQ(runTool({"get", "--include", "ftp://127.0.0.1:1/f"}),
              refused("--include: needs an http or https URL"));
}

TEST(ToolProxyVerb, RefusesWhatIsNoURL) {
    EXPECT_EQ(runTool({"proxy", "example.org"}),
              refused("URL: has no scheme; begin it with http://, https://, ftp:// or ftps://"));
}
