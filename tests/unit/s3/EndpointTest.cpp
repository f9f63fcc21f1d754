#include "Thrown.h"

#include "vantra/S3Client.h"

#include <gtest/gtest.h>

#include <string>

namespace vantra::test {

namespace {

using kel::String;

std::string storedEndpoint(const std::string& url) {
    CS3Client client("id", "secret", true);
    client.setEndpoint(String(url));
    return client.getEndpoint().toUTF8();
}

TEST(S3Endpoint, IsTheServicesOwnByDefault) {
    EXPECT_EQ(CS3Client("id", "secret", true).getEndpoint(), "https://s3.amazonaws.com/");
    EXPECT_EQ(CS3Client("id", "secret", false).getEndpoint(), "http://s3.amazonaws.com/");
}

TEST(S3Endpoint, EndsInASlash) {
    EXPECT_EQ(storedEndpoint("http://localhost:8080"), "http://localhost:8080/");
    EXPECT_EQ(storedEndpoint("http://localhost:8080/"), "http://localhost:8080/");
    EXPECT_EQ(storedEndpoint("https://store.example/s3/v1"), "https://store.example/s3/v1/");
    EXPECT_EQ(storedEndpoint("https://store.example/s3/"), "https://store.example/s3/");
}

TEST(S3Endpoint, MayHaveAnyHostPortAndPath) {
    EXPECT_EQ(storedEndpoint("HTTPS://Store.Example"), "https://Store.Example/");
    EXPECT_EQ(storedEndpoint("http://127.0.0.1:1"), "http://127.0.0.1:1/");
    EXPECT_EQ(storedEndpoint("http://h:65535"), "http://h:65535/");
    EXPECT_EQ(storedEndpoint("http://[::1]:9000/a%20b"), "http://[::1]:9000/a%20b/");
    EXPECT_EQ(storedEndpoint("http://[fe80::1%25eth0]"), "http://[fe80::1%25eth0]/");
    EXPECT_EQ(storedEndpoint("http://b\xc3\xbc"
                             "cher.example/"),
              "http://b\xc3\xbc"
              "cher.example/");
}

TEST(S3Endpoint, IsNothingElse) {
    CS3Client client("id", "secret", true);
    for (const char* url : {"",
                            "localhost",
                            "localhost:8080",
                            "//localhost",
                            "ftp://localhost/",
                            "s3://bucket/",
                            "http:/localhost",
                            "http://",
                            "http:///path",
                            "http://:80",
                            "http://host:",
                            "http://host:0",
                            "http://host:65536",
                            "http://host:99999999999999999999",
                            "http://host:-1",
                            "http://host:8o",
                            "http://host:80:80",
                            "http://user@host",
                            "http://user:secret@host/",
                            "http://host?x",
                            "http://host/?x=y",
                            "http://host/#f",
                            "http://ho st/",
                            "http://host/a b",
                            "http://host/gr\xc3\xbc\xc3\x9f",
                            "http://host\\a",
                            "http://h\nost/",
                            "http://host/\r\nX: y",
                            " http://host",
                            "http://host ",
                            "http://[::1",
                            "http://[]",
                            "http://[host]",
                            "http://[::1]x",
                            "http://::1"}) {
        EXPECT_EQ(
            thrownBy([&] { client.setEndpoint(url); }),
            invalidArgError("CS3Client::setEndpoint", "invalid endpoint URL: '" + std::string(url) + "'"))
            << url;
    }
    EXPECT_EQ(client.getEndpoint(), "https://s3.amazonaws.com/");
}

TEST(S3Endpoint, WithANULIsNone) {
    CS3Client client("id", "secret", true);
    EXPECT_EQ(thrownBy([&] { client.setEndpoint(String(L"http://a\0b/", 11)); }).type, "CInvalidArgError");
}

} // namespace

} // namespace vantra::test
