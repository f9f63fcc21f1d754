#include "System.h"
#include "Tool.h"

#include "support/MatchesPattern.h"
#include "support/Ports.h"
#include "support/TempDir.h"
#include "support/TinyproxyServer.h"

#include <gmock/gmock.h>

using namespace testsupport;
using namespace tooltest;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

TEST(ToolProxy, IsUsedForHTTPAndWithCONNECTForHTTPS) {
    NginxServer& server = webServer();
    const TinyproxyServer proxy;
    EXPECT_EQ(runTool({"get", "--proxy", proxy.url(), server.url("/hello.txt")}),
              succeeded(NginxServer::helloContent()));
    EXPECT_EQ(runTool({"get", "--proxy", "127.0.0.1:" + std::to_string(proxy.port()), "--cacert",
                       server.caFile(), server.httpsUrl("/hello.txt")}),
              succeeded(NginxServer::helloContent()));
    EXPECT_TRUE(proxy.waitForLog("GET " + server.url("/hello.txt")));
    EXPECT_TRUE(proxy.waitForLog("CONNECT localhost:"));
}

TEST(ToolProxy, NoneDisregardsTheEnvironment) {
    const RefusedPort port;
    const std::string url = webServer().url("/hello.txt");
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port.port());
    EXPECT_EQ(runScript("http_proxy=$1 \"$TOOL\" get --proxy none \"$2\"", {proxy, url}),
              succeeded(NginxServer::helloContent()));
    EXPECT_EQ(runScript("http_proxy=$1 \"$TOOL\" get \"$2\"", {proxy, url}).exitStatus, 1);
}

TEST(ToolProxy, GetsItsLoginFromItsAddressInTheEnvironment) {
    const std::string url = webServer().url("/hello.txt");
    TinyproxyOptions options;
    options.userName = "guest";
    options.password = "open";
    const TinyproxyServer proxy(options);
    TempDir folder;
    const std::string address = "127.0.0.1:" + std::to_string(proxy.port());
    EXPECT_EQ(runScript("http_proxy=$1 \"$TOOL\" get --user user --password-file \"$2\" --log \"$3\" \"$4\"",
                        {"http://guest:open@" + address, folder.writeFile("password", "secret"),
                         folder.file("log"), url}),
              succeeded(NginxServer::helloContent()));
    const std::string log = folder.readFile("log");
    EXPECT_THAT(log, HasSubstr("Proxy-Authorization: ~stripped~\n"));
    EXPECT_THAT(log, HasSubstr("\nAuthorization: ~stripped~\n"));
    EXPECT_THAT(log, Not(HasSubstr("Authorization: Basic")));
    const Outcome without = runTool({"get", "--proxy", address, url});
    EXPECT_EQ(without.exitStatus, 1);
    EXPECT_THAT(without.error, StartsWith("vantra: " + url + ": HTTP/1.0 407 Proxy Authentication Required"));
}

TEST(ToolProxy, ThatRefusesIsAnError) {
    NginxServer& server = webServer();
    TinyproxyOptions options;
    options.connectPorts = {1};
    const TinyproxyServer proxy(options);
    TempDir folder;
    const Outcome outcome = runTool({"get", "-o", folder.file("out"), "--proxy", proxy.url(), "--cacert",
                                     server.caFile(), server.httpsUrl("/hello.txt")});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_THAT(outcome.error, StartsWith("vantra: " + server.httpsUrl("/hello.txt") + ": "));
    EXPECT_THAT(outcome.error, HasSubstr("CONNECT tunnel failed, response 403"));
    EXPECT_THAT(filesIn(folder.path()), testing::IsEmpty());
}

TEST(ToolProxy, ThatIsNotThereIsAnError) {
    const RefusedPort port;
    const std::string number = std::to_string(port.port());
    const std::string url = webServer().url("/hello.txt");
    TempDir folder;
    const Outcome outcome =
        runTool({"get", "-o", folder.file("out"), "--proxy", "http://127.0.0.1:" + number, url});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_THAT(outcome.error,
                MatchesPattern("vantra: " + url +
                               ": Couldn't connect to server: Failed to connect to 127.0.0.1 port " + number +
                               " after [0-9]+ ms: Couldn't connect to server\n"));
    EXPECT_THAT(filesIn(folder.path()), testing::IsEmpty());
}

TEST(ToolProxy, OfTheEnvironmentShowsNoPassword) {
    for (const char* proxy :
         {"user:secret@gate:99999999", "http://user:secret@gate:x", "what://user:secret@gate"}) {
        const Outcome outcome = runScript("http_proxy=$1 \"$TOOL\" get --json -o \"$2\" http://127.0.0.1:1/",
                                          {proxy, nullDevice()});
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_THAT(outcome.error, HasSubstr("user:~stripped~@gate"));
        EXPECT_THAT(outcome.error + outcome.output, Not(HasSubstr("secret")));
    }
}

TEST(ToolProxy, IsRefusedWhenItsAddressIsNone) {
    const Outcome outcome = runTool({"get", "--proxy", "ftp://user:secret@gate", "http://127.0.0.1:1/"});
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_THAT(outcome.error, StartsWith("vantra: --proxy: is neither 'system' nor 'none'"));
    EXPECT_THAT(outcome.error, Not(HasSubstr("secret")));
    EXPECT_EQ(
        runTool({"get", "--proxy", "http://user:secret@gate", "http://127.0.0.1:1/"}),
        refused("--proxy: must not hold a password, since others can read the command line; set http_proxy "
                "and so on in the environment instead"));
}
