#include "vantra/ProxySettings.h"

#include <gtest/gtest.h>

namespace {

using kel::String;
using vantra::CProxySettings;

/// One proxy for each of three schemes, and a few direct hosts.
class ProxyForURL : public testing::Test {
protected:
    ProxyForURL() {
        settings.addProxiesFromString("http=a:80;https=b:443;ftp=c:21");
        settings.addDirectConnectHostsFromString("store");
    }

    String proxyFor(const String& url) const { return settings.getProxyForURL(url); }

    CProxySettings settings;
};

TEST_F(ProxyForURL, IsThatOfItsScheme) {
    EXPECT_EQ(proxyFor("http://example.org/"), "a:80");
    EXPECT_EQ(proxyFor("https://example.org/"), "b:443");
    EXPECT_EQ(proxyFor("ftp://example.org/"), "c:21");
    EXPECT_EQ(proxyFor("smtp://example.org"), "");
}

TEST_F(ProxyForURL, DisregardsTheCaseOfTheScheme) { EXPECT_EQ(proxyFor("HTTPS://example.org/"), "b:443"); }

TEST_F(ProxyForURL, NeedsAColon) {
    settings.setProxyForURLScheme("mailto", "m");
    EXPECT_EQ(proxyFor("mailto"), "");
    EXPECT_EQ(proxyFor("http"), "");
    EXPECT_EQ(proxyFor(""), "");
    EXPECT_EQ(proxyFor("mailto:jane"), "m");
}

TEST_F(ProxyForURL, IsNoneForADirectHostWhateverItsPort) {
    EXPECT_EQ(proxyFor("https://Store:8443/path"), "");
    EXPECT_EQ(proxyFor("https://store/path"), "");
    EXPECT_EQ(proxyFor("https://store"), "");
    EXPECT_EQ(proxyFor("https://STORE:"), "");
    EXPECT_EQ(proxyFor("https://store.example/"), "b:443");
}

TEST_F(ProxyForURL, EndsTheHostAtTheFirstSlashWhereverItStands) {
    EXPECT_EQ(proxyFor("https://store?x=/y"), "b:443");
    EXPECT_EQ(proxyFor("https://store#x/y"), "b:443");
    settings.addDirectConnectHost("store?x=");
    EXPECT_EQ(proxyFor("https://store?x=/y"), "");
}

TEST_F(ProxyForURL, EndsTheHostAtAQuestionMarkWhereThereIsNoSlash) {
    EXPECT_EQ(proxyFor("https://store?x=y"), "");
    EXPECT_EQ(proxyFor("https://store:8443?x=y"), "");
    EXPECT_EQ(proxyFor("https://store?x#y"), "");
    EXPECT_EQ(proxyFor("https://store#x?y"), "b:443");
}

TEST_F(ProxyForURL, EndsTheHostAtANumberSignWhereThereIsNeitherSlashNorQuestionMark) {
    EXPECT_EQ(proxyFor("https://store#x"), "");
    EXPECT_EQ(proxyFor("https://store:8443#x"), "");
}

TEST_F(ProxyForURL, TakesAnyNumberOfSlashesBeforeTheHost) {
    EXPECT_EQ(proxyFor("https:store/path"), "");
    EXPECT_EQ(proxyFor("https:/store/path"), "");
    EXPECT_EQ(proxyFor("https://///store/path"), "");
    EXPECT_EQ(proxyFor("https:///"), "b:443");
    EXPECT_EQ(proxyFor("https:"), "b:443");
}

TEST_F(ProxyForURL, CutsTheHostAtItsLastColon) {
    settings.addDirectConnectHostsFromString("a:b;[::1");
    EXPECT_EQ(proxyFor("http://a:b:80/"), "");
    EXPECT_EQ(proxyFor("http://a:b/"), "a:80");
    EXPECT_EQ(proxyFor("http://[::1]/"), "a:80");
    EXPECT_EQ(proxyFor("http://[::1:80/"), "");
}

TEST_F(ProxyForURL, HasNoEyeForUserNamesAndBrackets) {
    settings.addDirectConnectHostsFromString("me@store;[::1]");
    EXPECT_EQ(proxyFor("http://me:secret@store/"), "a:80");
    EXPECT_EQ(proxyFor("http://you@store/"), "a:80");
    EXPECT_EQ(proxyFor("http://me@store/"), "");
    EXPECT_EQ(proxyFor("http://[::1]:80/"), "");
    EXPECT_EQ(proxyFor("http://[::1]/"), "a:80");
}

TEST_F(ProxyForURL, MayMeetADirectHostWithoutAName) {
    settings.addDirectConnectHost("");
    EXPECT_EQ(proxyFor("http:///"), "");
    EXPECT_EQ(proxyFor("http://:80/"), "");
    EXPECT_EQ(proxyFor("http://example.org/"), "a:80");
}

TEST_F(ProxyForURL, MayHaveNoSchemeBeforeTheColon) {
    EXPECT_EQ(proxyFor("://example.org"), "");
    settings.setProxyForURLScheme("", "none");
    EXPECT_EQ(proxyFor("://example.org"), "none");
}

} // namespace
