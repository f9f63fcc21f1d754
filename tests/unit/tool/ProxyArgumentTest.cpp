#include "arguments/ProxyArgument.h"
#include "Errors.h"

#include <gtest/gtest.h>

using namespace vantra::tool;

namespace {

constexpr const char* refusedText = "--proxy: is neither 'system' nor 'none' nor the address of a proxy such "
                                    "as http://gate.example:3128; its "
                                    "scheme may be http, https, socks4, socks4a, socks5 or socks5h";

std::string refusal(const std::string& argument) {
    try {
        const CProxyArgument proxy("--proxy", argument);
    } catch (const CUsageError& error) {
        return error.getMessage().toUTF8();
    }
    return "taken";
}

} // namespace

TEST(ProxyArgument, IsAWordOrAnAddress) {
    for (const char* text :
         {"system", "none", "gate.example", "gate.example:3128", "http://gate.example:3128",
          "HTTP://gate.example:3128/", "https://gate.example", "http://user@gate.example:3128",
          "socks4://127.0.0.1", "socks4a://127.0.0.1:1080", "socks5://[::1]:1080", "socks5h://gate.example"})
        EXPECT_EQ(refusal(text), "taken") << text;
}

TEST(ProxyArgument, IsRefusedInAnyOtherFormAndNeverRepeated) {
    for (const char* text : {"", " ", "gate example", "ftp://user:secret@gate.example", "http://",
                             "http://gate.example:65536", "http://gate.example/path", "://gate.example"})
        EXPECT_EQ(refusal(text), refusedText) << text;
    EXPECT_EQ(refusal("gate\nexample"), "--proxy: must not contain line breaks or other control characters");
    EXPECT_EQ(
        refusal("socks5://user:secret@gate.example"),
        "--proxy: must not hold a password, since others can read the command line; set http_proxy and so "
        "on in the environment instead");
    EXPECT_EQ(refusal("\xFC"), "--proxy: is not valid UTF-8");
}
