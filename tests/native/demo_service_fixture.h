// A demo service of the test's own: fresh state in a temporary folder, a free
// loopback port, stopped when the test ends on whatever path.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "tests/native/temp_dir.h"
#include "tools/demo-service/demo_service.h"

namespace zeva::testing {

class DemoServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { StartService(); }
  void TearDown() override { StopService(); }

  void StartService(zeva::demo::ServiceOptions options = {}) {
    options.data_dir = data_.path();
    service_ = std::make_unique<zeva::demo::DemoService>(options);
    std::string error;
    ASSERT_TRUE(service_->Start(&error)) << error;
  }
  void StopService() {
    if (service_) service_->Stop();
    service_.reset();
  }

  // A control target with the service's token; other targets as they are.
  std::string WithToken(const std::string& target) const {
    if (target.rfind("/control/", 0) != 0) return target;
    return target + (target.find('?') == std::string::npos ? "?" : "&") +
           "token=" + service_->control_token();
  }
  // A GET on a new connection; fails the test when no answer came.
  httplib::Result Get(const std::string& target) {
    httplib::Client client("127.0.0.1", service_->port());
    client.set_read_timeout(10, 0);
    return client.Get(WithToken(target).c_str());
  }
  std::string Body(const std::string& target) {
    auto res = Get(target);
    EXPECT_TRUE(res) << target << ": " << httplib::to_string(res.error());
    return res ? res->body : std::string();
  }
  int Status(const std::string& target) {
    auto res = Get(target);
    EXPECT_TRUE(res) << target;
    return res ? res->status : 0;
  }
  httplib::Result Post(const std::string& target, const std::string& body) {
    httplib::Client client("127.0.0.1", service_->port());
    return client.Post(WithToken(target).c_str(), body, "application/octet-stream");
  }

  // A fresh anonymous session.
  std::string Authorize() {
    const std::string body = Body("/tv/auth.action?um=&pwd=&type=3&ack=" + std::string(kAck));
    const size_t open = body.find("<Uuid>"), close = body.find("</Uuid>");
    EXPECT_NE(open, std::string::npos) << body;
    if (open == std::string::npos || close == std::string::npos) return {};
    return body.substr(open + 6, close - open - 6);
  }
  void LogIn(const std::string& uuid, const std::string& user, const std::string& password) {
    ASSERT_NE(Body("/tv/login.action?um=" + user + "&pwd=" + password + "&uuid=" + uuid)
                  .find("<Result>1</Result>"),
              std::string::npos);
  }

  // r = 7: "00000007", "0001", "0000000000000008".
  static constexpr char kAck[] = "0000000700010000000000000008";

  TempDir data_;
  std::unique_ptr<zeva::demo::DemoService> service_;
};

// The value of <Result> in an answer; "none" when there is no such element.
inline std::string ResultOf(const std::string& body) {
  const size_t open = body.find("<Result>"), close = body.find("</Result>");
  if (open == std::string::npos || close == std::string::npos) return "none";
  return body.substr(open + 8, close - open - 8);
}

}  // namespace zeva::testing
