/*
 * Maps a job's end code to the text its log line shows. Codes 1 to 9 are matched as plain numbers;
 * among them are kJobBadUrl, kJobInternet, kJobNotFound, kJobLocalFile and kJobCancelled.
 */
#include "updater/job_errors.h"

namespace zeva {

Text JobInitialErrorText() { return u"서버접속 실패. 기타 다른 서버에 연결하여 시도해 보십시오."; }

Text JobErrorText(uint32_t code) {
  switch (code) {
    case 1: return u"URL해석오류. 기타 다른 서버에 연결하여 시도해 보십시오";
    case 2: return u"서버연결 거부. 기타 다른 서버에 연결하여 시도해 보십시오";
    case 3: return u"리디렉트 실패. 기타 다른 서버에 연결하여 시도해 보십시오.";
    case 4: return u"URL리디렉트 해석 오류. 기타 다른 서버에 연결하여 시도해 보십시오.";
    case 5: return u"HTTP접속이 아닙니다. 기타 다른 서버에 연결하여 시도해 보십시오.";
    case 6: return u"서버파일 할당 실패. 기타 다른 서버에 연결하여 시도해 보십시오.";
    case 7: return u"로컬파일 생성 실패";
    case 8: return u"연결 취소";
    case 9: return u"URL 오류";
    case kJobWriteFailed: return u"로컬파일 쓰기 실패";
    case kJobBadDigest: return u"파일 검증 실패";
    case kJobNoThread: return u"작업 시작 실패";
    case kJobCutShort: return u"파일 수신 중단. 기타 다른 서버에 연결하여 시도해 보십시오.";
    case kJobWrongLength: return u"파일 길이 불일치";
    case kJobTimedOut: return u"서버 응답 시간 초과. 기타 다른 서버에 연결하여 시도해 보십시오.";
    // kJobOk, the log-only codes and any unknown code all fall back to the initial text.
    default: return JobInitialErrorText();
  }
}

}  // namespace zeva
