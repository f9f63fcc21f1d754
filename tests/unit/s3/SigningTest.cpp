#include "S3Doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vantra::test {

namespace {

using kel::P;
using kel::String;
using kel::TMap;
using testing::ElementsAre;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

P<CNetRequest> makeRequest(const std::string& method, const std::string& url, const HeaderList& headers) {
    P<CNetRequest> request = new CNetRequest();
    request->setURL(String(url));
    request->setHTTPMethod(String(method));
    const P<CNetHeaders> list = new CNetHeaders();
    for (const auto& [name, value] : headers) list->add(String(name), String(value));
    request->setCustomHTTPHeaders(list);
    return request;
}

std::string stringToSign(const std::string& method, const std::string& url, const HeaderList& headers) {
    return CS3Client::getStringToSign(makeRequest(method, url, headers)).toUTF8();
}

std::string resourceOf(const std::string& url) {
    return CS3Client::getCanonicalizedResource(String(url)).toUTF8();
}

std::string singleLine(const std::string& value) {
    String text(value);
    CS3Client::makeSingleLineHeaderValue(text);
    return text.toUTF8();
}

/// An example that the makers of the signing scheme have published, with its result.
struct Example {
    std::string name;
    std::string method;
    std::string url;
    HeaderList headers;
    std::string stringToSign;
    std::string signature;
};

const std::vector<Example>& getExamples() {
    static const std::vector<Example> examples = {
        {"ObjectGet",
         "GET",
         "https://s3.amazonaws.com/johnsmith/photos/puppy.jpg",
         {{"Date", "Tue, 27 Mar 2007 19:36:42 +0000"}},
         "GET\n\n\nTue, 27 Mar 2007 19:36:42 +0000\n/johnsmith/photos/puppy.jpg",
         "bWq2s1WEIj+Ydj0vQ697zp+IXMU="},
        {"ObjectPut",
         "PUT",
         "https://s3.amazonaws.com/johnsmith/photos/puppy.jpg",
         {{"Content-Type", "image/jpeg"},
          {"Content-Length", "94328"},
          {"Date", "Tue, 27 Mar 2007 21:15:45 +0000"}},
         "PUT\n\nimage/jpeg\nTue, 27 Mar 2007 21:15:45 +0000\n/johnsmith/photos/puppy.jpg",
         "MyyxeRY7whkBe+bq8fHCL/2kKUg="},
        {"List",
         "GET",
         "https://s3.amazonaws.com/johnsmith/?prefix=photos&max-keys=50&marker=puppy",
         {{"User-Agent", "Mozilla/5.0"}, {"Date", "Tue, 27 Mar 2007 19:42:41 +0000"}},
         "GET\n\n\nTue, 27 Mar 2007 19:42:41 +0000\n/johnsmith/",
         "htDYFYduRNen8P9ZfE/s9SuKy0U="},
        {"FetchOfTheAccessControlList",
         "GET",
         "https://s3.amazonaws.com/johnsmith/?acl",
         {{"Date", "Tue, 27 Mar 2007 19:44:46 +0000"}},
         "GET\n\n\nTue, 27 Mar 2007 19:44:46 +0000\n/johnsmith/?acl",
         "c2WLPFtWHVgbEmeEG93a4cG37dM="},
        {"Delete",
         "DELETE",
         "https://s3.us-west-1.amazonaws.com/awsexamplebucket1/photos/puppy.jpg",
         {{"Date", "Tue, 27 Mar 2007 21:20:26 +0000"}},
         "DELETE\n\n\nTue, 27 Mar 2007 21:20:26 +0000\n/awsexamplebucket1/photos/puppy.jpg",
         "XbyTlbQdu9Xw5o8P4iMwPktxQd8="},
        {"Upload",
         "PUT",
         "http://s3.amazonaws.com/static.johnsmith.net/db-backup.dat.gz",
         {{"User-Agent", "curl/7.15.5"},
          {"Date", "Tue, 27 Mar 2007 21:06:08 +0000"},
          {"x-amz-acl", "public-read"},
          {"content-type", "application/x-download"},
          {"Content-MD5", "4gJE4saaMU4BqNR0kLY+lw=="},
          {"X-Amz-Meta-ReviewedBy", "joe@johnsmith.net"},
          {"X-Amz-Meta-ReviewedBy", "jane@johnsmith.net"},
          {"X-Amz-Meta-FileChecksum", "0x02661779"},
          {"X-Amz-Meta-ChecksumAlgorithm", "crc32"},
          {"Content-Disposition", "attachment; filename=database.dat"},
          {"Content-Encoding", "gzip"}},
         "PUT\n4gJE4saaMU4BqNR0kLY+lw==\napplication/x-download\nTue, 27 Mar 2007 21:06:08 +0000\n"
         "x-amz-acl:public-read\nx-amz-meta-checksumalgorithm:crc32\nx-amz-meta-filechecksum:0x02661779\n"
         "x-amz-meta-reviewedby:joe@johnsmith.net,jane@johnsmith.net\n/static.johnsmith.net/db-backup.dat.gz",
         "ilyl83RwaSoYIEdixDQcA4OnAnc="},
        {"ListOfAllBuckets",
         "GET",
         "https://s3.amazonaws.com/",
         {{"Date", "Wed, 28 Mar 2007 01:29:59 +0000"}},
         "GET\n\n\nWed, 28 Mar 2007 01:29:59 +0000\n/",
         "qGdzdERIC03wnaRNKh6OqZehG9s="},
        {"UnicodeKey",
         "GET",
         "https://s3.amazonaws.com/dictionary/fran%C3%A7ais/pr%c3%a9f%c3%a8re",
         {{"Date", "Wed, 28 Mar 2007 01:49:49 +0000"}},
         "GET\n\n\nWed, 28 Mar 2007 01:49:49 +0000\n/dictionary/fran%C3%A7ais/pr%c3%a9f%c3%a8re",
         "DNEZGsoieTZ92F3bUfSPQcbGmlM="}};
    return examples;
}

TEST(S3Signing, GivesTheResultsOfThePublishedExamples) {
    CTestClient client;
    for (const Example& example : getExamples()) {
        const P<CNetRequest> request = makeRequest(example.method, example.url, example.headers);
        EXPECT_EQ(CS3Client::getStringToSign(request).toUTF8(), example.stringToSign) << example.name;
        EXPECT_EQ(client.getSignature(request).toUTF8(), example.signature) << example.name;
    }
}

TEST(S3Signing, AddsTheAuthorizationBehindTheOtherHeaders) {
    CTestClient client;
    const P<CNetRequest> request = makeRequest("GET", "https://s3.amazonaws.com/johnsmith/photos/puppy.jpg",
                                               {{"Date", "Tue, 27 Mar 2007 19:36:42 +0000"}});
    const P<CNetHeaders> headers = request->getCustomHTTPHeaders();
    client.signRequest(request);
    EXPECT_EQ(request->getCustomHTTPHeaders().get(), headers.get());
    EXPECT_THAT(getHeaderLines(*request),
                ElementsAre("Date: Tue, 27 Mar 2007 19:36:42 +0000",
                            "Authorization: AWS AKIAIOSFODNN7EXAMPLE:bWq2s1WEIj+Ydj0vQ697zp+IXMU="));
}

TEST(S3Signing, GivesARequestWithoutHeadersACollectionOfItsOwn) {
    CTestClient client;
    const P<CNetRequest> request = new CNetRequest();
    request->setURL("https://s3.amazonaws.com/bucket/key");
    EXPECT_EQ(CS3Client::getStringToSign(request), "GET\n\n\n\n/bucket/key");
    const String signature = client.getSignature(request);
    client.signRequest(request);
    EXPECT_THAT(getHeaderLines(*request),
                ElementsAre("Authorization: AWS AKIAIOSFODNN7EXAMPLE:" + signature.toUTF8()));
}

TEST(S3Signing, IsTheSameForClientsOfTheSameKeys) {
    CTestClient client;
    const P<CNetRequest> request = makeRequest("GET", "https://h/b/k", {{"Date", "d"}});
    const String signature = client.getSignature(request);
    EXPECT_EQ(signature.length(), 28U);
    EXPECT_EQ(client.getSignature(request), signature);
    CS3Client copy(client);
    EXPECT_EQ(copy.getSignature(request), signature);
    CS3Client other("id", "another secret", true);
    EXPECT_NE(other.getSignature(request), signature);
    other = client;
    EXPECT_EQ(other.getSignature(request), signature);
    CS3Client moved(std::move(copy));
    EXPECT_EQ(moved.getSignature(request), signature);
}

TEST(S3Signing, TakesTheUTF8BytesOfTheSecret) {
    CS3Client client("id", String("gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80"), true);
    const P<CNetRequest> request = makeRequest("GET", "https://h/b/k", {{"Date", "d"}});
    // printf 'GET\n\n\nd\n/b/k' | openssl dgst -sha1 -hmac 'grüß 😀' -binary | base64
    EXPECT_EQ(client.getSignature(request), "7mE3xLkNyms3TUJdGVgOKmSCEbQ=");
}

TEST(S3StringToSign, OfAGetWithoutBodyHasThreeLineFeedsTheDateAndTheResource) {
    EXPECT_EQ(stringToSign("GET", "https://h/b/k", {{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}}),
              "GET\n\n\nSun, 06 Nov 1994 08:49:37 GMT\n/b/k");
    EXPECT_EQ(stringToSign("", "https://h/b/k", {{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}}),
              "GET\n\n\nSun, 06 Nov 1994 08:49:37 GMT\n/b/k");
}

TEST(S3StringToSign, HasTheMethodAsItIsSet) {
    for (const char* method : {"GET", "HEAD", "PUT", "POST", "DELETE", "patch"})
        EXPECT_EQ(stringToSign(method, "https://h/b/k", {}), std::string(method) + "\n\n\n\n/b/k");
}

TEST(S3StringToSign, HasAnEmptyDateLineWhenTheDateIsAnAmzHeader) {
    EXPECT_EQ(stringToSign("GET", "https://h/b/k", {{"Date", "one"}, {"X-Amz-Date", "two"}}),
              "GET\n\n\n\nx-amz-date:two\n/b/k");
    EXPECT_EQ(stringToSign("GET", "https://h/b/k", {{"Date", "one"}, {"x-amz-date", ""}}),
              "GET\n\n\n\nx-amz-date:\n/b/k");
}

TEST(S3StringToSign, HasDigestAndTypeOnTheirLines) {
    EXPECT_EQ(
        stringToSign("PUT", "https://h/b/k", {{"CONTENT-MD5", "m"}, {"content-TYPE", "t"}, {"DATE", "d"}}),
        "PUT\nm\nt\nd\n/b/k");
}

TEST(S3StringToSign, JoinsTheValuesOfAHeaderSentTwice) {
    EXPECT_EQ(stringToSign("GET", "https://h/b/k", {{"x-amz-a", "1"}, {"Date", "d"}, {"X-AMZ-A", "2"}}),
              "GET\n\n\nd\nx-amz-a:1,2\n/b/k");
}

TEST(S3StringToSign, FailsWithoutAResource) {
    CTestClient client;
    const P<CNetRequest> request = makeRequest("GET", "https://host", {{"Date", "d"}});
    const Thrown error = plainError("Invalid Amazon S3 query URL: 'https://host'.");
    EXPECT_EQ(thrownBy([&] { (void)CS3Client::getStringToSign(request); }), error);
    EXPECT_EQ(thrownBy([&] { (void)client.getSignature(request); }), error);
    EXPECT_EQ(thrownBy([&] { client.signRequest(request); }), error);
    EXPECT_THAT(getHeaderLines(*request), ElementsAre("Date: d"));
}

TEST(S3Signing, NeedsARequest) {
    CTestClient client;
    const auto refusal = [](const std::string& method) {
        return invalidArgError("CS3Client::" + method, "request must not be null");
    };
    EXPECT_EQ(thrownBy([&] { client.signRequest(nullptr); }), refusal("signRequest"));
    EXPECT_EQ(thrownBy([&] { (void)client.getSignature(nullptr); }), refusal("getSignature"));
    EXPECT_EQ(thrownBy([&] { (void)CS3Client::getStringToSign(nullptr); }), refusal("getStringToSign"));
}

TEST(S3AMZHeaders, AreSortedAndEachEndedByALineFeed) {
    EXPECT_EQ(CS3Client::getCanonicalizedAMZHeaders(
                  {{"x-amz-meta-b", "b value"}, {"x-amz-acl", "private"}, {"date", "d"}}),
              "x-amz-acl:private\nx-amz-meta-b:b value\n");
    EXPECT_EQ(CS3Client::getCanonicalizedAMZHeaders(
                  {{"x-amz-b", "1"}, {"x-amz-a-", "2"}, {"x-amz-a", "3"}, {"x-amz-\xc3\xa9", "4"}}),
              "x-amz-a:3\nx-amz-a-:2\nx-amz-b:1\nx-amz-\xc3\xa9:4\n");
}

TEST(S3AMZHeaders, AreThoseOfThatStartInLowerCase) {
    EXPECT_EQ(CS3Client::getCanonicalizedAMZHeaders(
                  {{"X-Amz-A", "1"}, {"x-amz", "2"}, {"ax-amz-b", "3"}, {"x-amz-", "4"}}),
              "x-amz-:4\n");
    EXPECT_EQ(CS3Client::getCanonicalizedAMZHeaders({}), "");
    EXPECT_EQ(CS3Client::getCanonicalizedAMZHeaders({{"date", "d"}}), "");
}

TEST(S3AMZHeaders, HaveTheirValuesOnOneLineAndOtherwiseAsTheyAre) {
    EXPECT_EQ(CS3Client::getCanonicalizedAMZHeaders({{"x-amz-a", "a\n   b"}, {"x-amz-b", "  c  d "}}),
              "x-amz-a:a b\nx-amz-b:  c  d \n");
}

TEST(S3HeaderValue, IsFoldedToOneLine) {
    EXPECT_EQ(singleLine("a\n   b"), "a b");
    EXPECT_EQ(singleLine("a\n\t b\n c"), "a b c");
    EXPECT_EQ(singleLine("a\r\n b"), "a\r b");
    EXPECT_EQ(singleLine("a\n\n\nb"), "a b");
    EXPECT_EQ(singleLine("a\n"), "a ");
    EXPECT_EQ(singleLine("\nb"), " b");
    EXPECT_EQ(singleLine("\n"), " ");
    EXPECT_EQ(singleLine(""), "");
    EXPECT_EQ(singleLine("  a  b "), "  a  b ");
}

TEST(S3Resource, IsThePathOfTheURL) {
    EXPECT_EQ(resourceOf("https://s3.amazonaws.com/bucket/key"), "/bucket/key");
    EXPECT_EQ(resourceOf("http://bucket.host:8080/key%2Fa%20b"), "/key%2Fa%20b");
    EXPECT_EQ(resourceOf("http://h/"), "/");
    EXPECT_EQ(resourceOf("x://h//a://b"), "//a://b");
}

TEST(S3Resource, HasABareSubresourceAndNoParameters) {
    EXPECT_EQ(resourceOf("https://h/bucket/key?acl"), "/bucket/key?acl");
    EXPECT_EQ(resourceOf("https://h/bucket/key?a"), "/bucket/key?a");
    EXPECT_EQ(resourceOf("https://h/bucket/key?"), "/bucket/key?");
    EXPECT_EQ(resourceOf("https://h/bucket/?prefix=x&max-keys=5"), "/bucket/");
    EXPECT_EQ(resourceOf("https://h/bucket/key?acl&x"), "/bucket/key");
    EXPECT_EQ(resourceOf("https://h/bucket/key?="), "/bucket/key");
    EXPECT_EQ(resourceOf("https://h/b=c&d/key?acl"), "/b=c&d/key?acl");
}

TEST(S3Resource, IsCutAtTheFirstQuestionMark) {
    EXPECT_EQ(resourceOf("https://h/bucket/key?a?b=c"), "/bucket/key");
    EXPECT_EQ(resourceOf("https://h/bucket/key?a?b"), "/bucket/key?a?b");
}

TEST(S3Resource, NeedsASchemeAndAPath) {
    for (const char* url : {"", "/bucket/key", "http:/h/b", "https://host", "https://host?a=b", "://"})
        EXPECT_EQ(thrownBy([&] { resourceOf(url); }),
                  plainError("Invalid Amazon S3 query URL: '" + std::string(url) + "'."));
}

TEST(S3HeaderMap, IsLookedUpByTheExactName) {
    const TMap<String, String> headers = {{"date", "d"}, {"Date", "D"}, {"empty", ""}};
    EXPECT_EQ(CTestClient::getHeaderFromMap(headers, "date"), "d");
    EXPECT_EQ(CTestClient::getHeaderFromMap(headers, "Date"), "D");
    EXPECT_EQ(CTestClient::getHeaderFromMap(headers, "DATE"), "");
    EXPECT_EQ(CTestClient::getHeaderFromMap(headers, "empty"), "");
}

} // namespace

} // namespace vantra::test
