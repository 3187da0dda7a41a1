// The texts of the updater's log lines, exactly as the users know them. The
// colons after "연결중... ", "할당 성공", "%s", "업데이트..." and "실패" are
// full-width.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace zeva::log_text {

inline constexpr char16_t kServerListRequested[] = u"서버리스트 할당중... ";
inline constexpr char16_t kServerListRead[] =
    u"서버리스트 할당 성공. 총 %u개의 사용가능한 서버가 있습니다. ";
inline constexpr char16_t kServerListFailed[] = u"서버리스트 할당 실패! ";
inline constexpr char16_t kConnecting[] = u"연결중... ：%s";
inline constexpr char16_t kManifestReceived[] = u"서버리스트 할당 성공：%s";
inline constexpr char16_t kManifestFailed[] = u"%s：%s";
inline constexpr char16_t kUpToDate[] = u"현재 이미 최신버전입니다. ";
inline constexpr char16_t kFilesToUpdate[] = u"파일 총개수: %u, 총길이를 업데이트해야 됩니다: %u KB";
inline constexpr char16_t kFileStarting[] = u"파일 업데이트...：%s";
inline constexpr char16_t kFileFailed[] = u"파일 다운로드 실패 [%s], 오류 코드 [%u]";
inline constexpr char16_t kDeleteFailed[] = u"파일삭제 실패 [%s]";
inline constexpr char16_t kRenameFailed[] = u"파일 이름변경 실패 [%s]";
inline constexpr char16_t kFileInstalled[] = u"파일 다운로드 성공 [%s]";
inline constexpr char16_t kUpdateDone[] = u"업데이트 완성.";
// Lines of our own for what the updater refuses.
inline constexpr char16_t kSignatureRefused[] = u"업데이트 목록 서명 확인 실패：%s";
inline constexpr char16_t kPathRefused[] = u"허용되지 않는 파일 경로 [%s]";
inline constexpr char16_t kNoDigestRefused[] = u"파일 검증값 없음 [%s]";
inline constexpr char16_t kTooManyEntries[] = u"업데이트 목록 파일 수 초과 (최대 %u개)：%s";

}  // namespace zeva::log_text

namespace zeva {

// One line of the log list: "hh:mm:ss text".
inline Text LogLine(unsigned hour, unsigned minute, unsigned second, TextView text) {
  return Format(u"%.2u:%.2u:%.2u %s", hour, minute, second, text);
}

}  // namespace zeva
