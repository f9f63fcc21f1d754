/// @file S3Doubles.h
/// A service that answers as it is told, and the pauses, times and log entries of a test.
#pragma once

#include "CurlRecorder.h"
#include "Doubles.h"
#include "Thrown.h"

#include "vantra/S3Client.h"

#include <kel/Log.h>
#include <kel/P.h>
#include <kel/Time.h>
#include <kel/XMLElement.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace vantra::test {

inline const std::string accessKeyID = "AKIAIOSFODNN7EXAMPLE";
inline const std::string secretAccessKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

/// Opens what a client keeps for its subclasses.
class CTestClient : public CS3Client {
public:
    CTestClient() : CS3Client(kel::String(accessKeyID), kel::String(secretAccessKey), true) {}

    using CS3Client::beginPrepareRequest;
    using CS3Client::finishPrepareRequest;
    using CS3Client::getHeaderFromMap;
};

/// What one transfer comes to.
struct Answer {
    int status = 200;
    std::string body = {};
    CURLcode result = CURLE_OK;
    std::vector<std::string> headerLines = {}; ///< beside the status line, without line ends
};

/// An error document of the service.
std::string errorDocument(const std::string& code, const std::string& message = "A message");

/// A listing of keys, each with the size 1.
std::string listing(const std::vector<std::string>& keys, bool isTruncated);

/// The lines of a request's custom headers.
std::vector<std::string> getHeaderLines(const CNetRequest& request);

/// A client whose requests are answered from a list, and what it does meanwhile.
class S3Test : public testing::Test {
protected:
    S3Test();
    ~S3Test() override;

    /// Lets the coming transfers have these outcomes, and the last one be repeated.
    void answer(std::vector<Answer> answers);

    /// The methods and URLs of the transfers so far, as in "PUT https://s3.amazonaws.com/bucket/key".
    [[nodiscard]] const std::vector<std::string>& getTransfers() const { return transfers_; }

    /// The milliseconds of each pause so far.
    static std::vector<int> getPauses();

    /// The time of day for everything that asks for it.
    static void setTime(kel::CTime time);

    CurlRecorder curl_;
    CTestClient client_;
    kel::P<CTestRequest> request_ = new CTestRequest();

private:
    CURLcode transfer(const LibcurlSide& curl);

    std::vector<Answer> answers_;
    std::size_t nextAnswer_ = 0;
    std::vector<std::string> transfers_;
    kel::CTime::NowFunction systemNow_;
};

/// Keeps the log entries of a test with their details.
class S3Log {
public:
    S3Log();
    S3Log(const S3Log&) = delete;
    S3Log& operator=(const S3Log&) = delete;
    ~S3Log();

    /// "LEVEL: TEXT", " [MESSAGE]" where the entry speaks of an error, and its detail as XML.
    [[nodiscard]] std::vector<std::string> getEntries() const;

private:
    class CHandler;
    kel::P<CHandler> handler_;
    kel::P<kel::ILogHandler> previous_;
};

} // namespace vantra::test
