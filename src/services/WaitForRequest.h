#pragma once
// A step-task wait for one HTTP request: `co_await WaitForRequest(client, request);`.
//
// Polled once per frame; each poll pumps the client, so an exchange moves on even while the
// waiting task's behaviour is disabled, and the task resumes in the frame its exchange ends.

#include <memory>

#include "engine/task/StepTask.h"
#include "src/services/HttpClient.h"
#include "src/services/HttpRequest.h"

class WaitForRequest final : public Engine::CustomWait {
  public:
    WaitForRequest(HttpClient& client, std::shared_ptr<HttpRequest> request)
        : client_(&client), request_(std::move(request)) {}

    [[nodiscard]] bool keepWaiting() override {
        if (request_->done()) return false;
        client_->Pump();
        return !request_->done();
    }

  private:
    HttpClient* client_;
    std::shared_ptr<HttpRequest> request_;
};
