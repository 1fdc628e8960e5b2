#pragma once
// A step-task wait for one HTTP request: `co_await WaitForRequest(client, request);`.
//
// Polled once per frame; the poll pumps the client (once per frame for all its waits), so an
// exchange moves on even while the waiting task's behaviour is disabled, and the task resumes
// in the frame its exchange ends.

#include <memory>

#include "engine/task/StepTask.h"
#include "engine/time/Time.h"
#include "src/services/HttpClient.h"
#include "src/services/HttpRequest.h"

class WaitForRequest final : public Engine::CustomWait {
  public:
    WaitForRequest(HttpClient& client, std::shared_ptr<HttpRequest> request)
        : client_(&client), request_(std::move(request)) {}

    [[nodiscard]] bool keepWaiting() override {
        if (request_->done()) return false;
        client_->PumpInFrame(Engine::Time::frameCount());
        return !request_->done();
    }

  private:
    HttpClient* client_;
    std::shared_ptr<HttpRequest> request_;
};
