#pragma once
// The reference reporting server run inside the test process on 127.0.0.1 (a free port), over
// a fresh database in a scratch folder. Only built when the server's library is.

#if MATCH3_HAVE_REPORT_SERVER

#include <memory>
#include <string>
#include <thread>

#include "ServiceTestSupport.h"
#include "app/report-server/ReportServer.h"
#include "app/report-server/ReportStore.h"

class InProcessReportServer {
  public:
    // A token of the real shape: three base64url parts, 128 characters.
    static constexpr const char* kToken =
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ1c2VybmFtZSI6Im9wZXJhdG9yIiwiZXhwIjoxNzA"
        "wMDAwMDAwfQ.c2lnbmF0dXJlLW9mLXRoZS10ZXN0LXRva2Vu";

    InProcessReportServer();
    // Stops serving (answers in flight first) and closes the database.
    ~InProcessReportServer();
    InProcessReportServer(const InProcessReportServer&) = delete;
    InProcessReportServer& operator=(const InProcessReportServer&) = delete;

    [[nodiscard]] const std::string& BaseUrl() const noexcept { return baseUrl_; }

  private:
    ScratchFolder folder_;
    std::unique_ptr<Reporting::ReportStore> store_;
    std::unique_ptr<Reporting::ReportServer> server_;
    std::thread serving_;
    std::string baseUrl_;
};

#endif
