// A small real HTTP/1.1 server on 127.0.0.1 inside the test process (Windows
// Sockets, a thread for each connection), for the tests that need no demo
// service or a fault it cannot make. Each route answers with a fixed status
// and body; a route can announce more bytes than it sends and then drop the
// connection, send no length at all, hold the connection without a word,
// trickle its body, or send a large body it never holds in memory. A folder
// can be served under a prefix, file by file, and the server answers as a
// proxy too (an absolute address in the request line).
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace zeva::testing {

struct HttpAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "text/plain";
  long long announce = -1;                // Content-Length sent; -1: the body's size
  size_t drop_after = std::string::npos;  // close after this many body bytes
  bool send_length = true;                // false: no Content-Length, the close ends it
  int silent_ms = 0;                      // accepts, reads the request, then says nothing this long
  int trickle_ms = 0;                     // one body byte every this many milliseconds
  size_t filler = 0;                      // this many 'a' after the body, sent as they go
  int silent_after_ms = 0;  // after the body (or its cut), says nothing this long, then closes
};

struct SeenRequest {
  std::string target;
  std::string agent;
  bool proxied = false;  // asked by its absolute address, as of a proxy
};

class LocalHttpServer {
 public:
  LocalHttpServer() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  ~LocalHttpServer() {
    Stop();
    WSACleanup();
  }

  void Route(const std::string& path, HttpAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(answer);
  }

  // GET PREFIX/NAME answers the file FOLDER\\NAME (a Windows path).
  void ServeFolder(const std::string& prefix, const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_[prefix] = folder;
  }

  void Start() {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(listener_, 16);
    thread_ = std::thread([this] { Serve(); });
  }

  void Stop() {
    stopping_ = true;
    if (listener_ != INVALID_SOCKET) {
      closesocket(listener_);
      listener_ = INVALID_SOCKET;
    }
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : clients_) t.join();
    clients_.clear();
  }

  int port() const { return port_; }
  std::wstring Url(const char* path) const {
    std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    return std::wstring(url.begin(), url.end());
  }
  int proxied_requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return proxied_;
  }
  SeenRequest Last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }

 private:
  void Serve() {
    for (;;) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;  // the listener was closed
      clients_.emplace_back([this, client] {
        Answer(client);
        shutdown(client, SD_BOTH);
        closesocket(client);
      });
    }
  }

  static bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    *out = bytes.str();
    return true;
  }

  static std::string Header(const std::string& head, const char* name) {
    std::string lower = head;
    for (auto& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
    const std::string key = std::string("\r\n") + name + ":";
    size_t at = lower.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    size_t end = head.find("\r\n", at);
    std::string value = head.substr(at, end - at);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
  }

  void Answer(SOCKET client) {
    std::string head;
    char buffer[2048];
    while (head.find("\r\n\r\n") == std::string::npos) {
      int n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, n);
    }
    const size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    // Asked as a proxy: the absolute address names the path after its host.
    const bool proxied = target.rfind("http://", 0) == 0;
    if (proxied) {
      const size_t path_at = target.find('/', 7);
      target = path_at == std::string::npos ? "/" : target.substr(path_at);
    }
    const std::string path = target.substr(0, target.find('?'));
    HttpAnswer answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last_ = {target, Header(head, "user-agent"), proxied};
      if (proxied) ++proxied_;
      auto it = routes_.find(path);
      bool found = it != routes_.end();
      if (found) answer = it->second;
      for (const auto& [prefix, folder] : folders_) {
        if (found || path.rfind(prefix, 0) != 0) continue;
        std::string name = path.substr(prefix.size());
        if (name.find("..") != std::string::npos) continue;
        for (char& c : name) c = c == '/' ? '\\' : c;
        found = ReadFile(folder + "\\" + name, &answer.body);
        answer.content_type = "application/octet-stream";
      }
      if (!found) {
        answer.status = 404;
        answer.body = "<html><body>404 Not Found</body></html>";
        answer.content_type = "text/html";
      }
    }
    if (answer.silent_ms > 0 && !Wait(answer.silent_ms)) return;
    const long long length =
        answer.announce >= 0 ? answer.announce : (long long)(answer.body.size() + answer.filler);
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) +
                      (answer.status == 200 ? " OK" : " Error") +
                      "\r\nContent-Type: " + answer.content_type +
                      (answer.send_length ? "\r\nContent-Length: " + std::to_string(length) : "") +
                      "\r\nConnection: close\r\n\r\n";
    if (answer.trickle_ms > 0) {
      send(client, out.data(), int(out.size()), 0);
      for (const char c : answer.body) {
        if (!Wait(answer.trickle_ms) || send(client, &c, 1, 0) != 1) return;
      }
      return;
    }
    out += answer.body.substr(0, answer.drop_after);
    for (size_t sent = 0; sent < out.size();) {
      if (stopping_) return;
      const int n =
          send(client, out.data() + sent, int(std::min<size_t>(out.size() - sent, 65536)), 0);
      if (n <= 0) return;
      sent += size_t(n);
    }
    if (answer.silent_after_ms > 0 && !Wait(answer.silent_after_ms)) return;
    const std::string slice(64 * 1024, 'a');
    for (size_t left = answer.filler; left > 0 && !stopping_;) {
      const int n = int(std::min(left, slice.size()));
      if (send(client, slice.data(), n, 0) != n) return;
      left -= size_t(n);
    }
  }

  // Sleeps `ms` unless the server stops meanwhile; false then.
  bool Wait(int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (stopping_) return false;
      Sleep(20);
    }
    return !stopping_;
  }

  std::mutex mutex_;
  std::map<std::string, HttpAnswer> routes_;
  std::map<std::string, std::string> folders_;
  std::list<std::thread> clients_;  // touched by the accepting thread, then by Stop
  std::atomic<bool> stopping_{false};
  SeenRequest last_;
  int proxied_ = 0;
  SOCKET listener_ = INVALID_SOCKET;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace zeva::testing
