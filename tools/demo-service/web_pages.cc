/*
 * Builds the demo's HTML pages as strings: Escape encodes catalogue text, Page wraps a title and
 * body in one shared document with a three-link footer, and WebPage picks the body by page name.
 */
#include "tools/demo-service/web_pages.h"

namespace zeva::demo {
namespace {

// Replaces the four characters that would end text or a double-quoted attribute; all other bytes,
// UTF-8 included, pass through unchanged.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Page(const std::string& title, const std::string& content) {
  // The title appears in both title and h1 and, like content, goes in unescaped, so callers pass
  // fixed titles and already escaped content.
  return "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\"><title>" + title +
         "</title>\n<style>body{font-family:sans-serif;margin:2em;background:#f2f2f2}"
         "h1{color:#306081}a{color:#306081}</style></head>\n<body><h1>" +
         title + "</h1>\n" + content +
         "<p><a href=\"/web/home.html\">홈</a> · <a href=\"/web/feedback.html\">고객 의견</a> · "
         "<a href=\"/web/site.html\">공식 사이트</a></p>\n</body></html>\n";
}

}  // namespace

std::string WebPage(const std::string& page, const std::vector<StoredGroup>& catalogue) {
  if (page == "home") {
    std::string list = "<p>ZEVA 데모 서비스의 채널 목록입니다.</p>\n<ul>\n";
    for (const auto& group : catalogue) {
      // Each group becomes an item with a nested list of its channels, each linking to the
      // channel's live path, with VIP marked after the link.
      list += "<li>" + Escape(group.name) + "<ul>\n";
      for (const auto& channel : group.channels) {
        list += "<li><a href=\"" + Escape(channel.LivePath()) + "\">" + Escape(channel.id) + " " +
                Escape(channel.name) + "</a>" + (channel.vip ? " (VIP)" : "") + "</li>\n";
      }
      list += "</ul></li>\n";
    }
    return Page("ZEVA 홈", list + "</ul>\n");
  }
  if (page == "feedback") {
    return Page("ZEVA 고객 의견",
                "<p>서비스에 대한 의견을 보내 주세요. 이 데모 서비스는 의견을 저장하지 "
                "않습니다.</p>\n");
  }
  if (page == "site") {
    return Page("ZEVA 공식 사이트",
                "<p>해외에서도 고국의 방송을 실시간으로. 회원 가입과 비밀번호 찾기는 이 "
                "데모에서는 준비 중입니다.</p>\n");
  }
  // Any other page name gives an empty string.
  return {};
}

}  // namespace zeva::demo
