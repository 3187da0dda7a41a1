; What the installer puts into the program directory and what the
; uninstaller takes away again. Macros, not functions: the installer and the
; uninstaller each get their own copy.

; Every file of the program directory laid out in PROGRAM_DIR.
!macro InstallProgramFiles
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/ZEVA.exe"
  File "${PROGRAM_DIR}/Patchkin.exe"
  File "${PROGRAM_DIR}/Glimter.exe"
  File "${PROGRAM_DIR}/config.ini"
  File "${PROGRAM_DIR}/update.ini"
  File "${PROGRAM_DIR}/logo.html"
  File "${PROGRAM_DIR}/logo.png"
  ; The player's FFmpeg libraries (LGPL: the user may replace them).
  File "${PROGRAM_DIR}/*.dll"
  SetOutPath "$INSTDIR\licenses"
  File "${PROGRAM_DIR}/licenses/*.txt"
  SetOutPath "$INSTDIR\skin"
  File "${PROGRAM_DIR}/skin/*.bmp"
  SetOutPath "$INSTDIR\Image"
  File "${PROGRAM_DIR}/Image/adv.jpg"
  SetOutPath "$INSTDIR"
!macroend

; Ours are also the files the programs write beside them: the catalogue the
; client downloads and the ".update" files the updater leaves when a step
; fails. A folder the installer made goes as a whole (the updater may have
; added files to it); a folder the user chose that existed before keeps
; whatever is not ours.
!macro RemoveProgramFiles
  Delete "$INSTDIR\ZEVA.exe"
  Delete "$INSTDIR\Patchkin.exe"
  Delete "$INSTDIR\Glimter.exe"
  Delete "$INSTDIR\config.ini"
  Delete "$INSTDIR\update.ini"
  Delete "$INSTDIR\logo.html"
  Delete "$INSTDIR\logo.png"
  Delete "$INSTDIR\avutil-57.dll"
  Delete "$INSTDIR\swresample-4.dll"
  Delete "$INSTDIR\swscale-6.dll"
  Delete "$INSTDIR\avcodec-59.dll"
  Delete "$INSTDIR\avformat-59.dll"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\tvchannel.xml"
  Delete "$INSTDIR\*.update"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir /r "$INSTDIR\skin"
  RMDir /r "$INSTDIR\Image"
  ClearErrors
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "OwnsFolder"
  ${If} $0 = 1
    RMDir /r "$INSTDIR"
  ${Else}
    RMDir "$INSTDIR"
  ${EndIf}
!macroend

; A running program holds its file: it can be neither replaced nor deleted.
; Sets $1 to the first of them that is in use.
!macro ProgramInUse EXE
  ${If} $1 == ""
  ${AndIf} ${FileExists} "$INSTDIR\${EXE}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${EXE}" a
    ${If} ${Errors}
      StrCpy $1 "${EXE}"
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
!macroend

; Before anything is touched: asks the user to close the programs, and gives
; up (silently: at once) rather than leave a mixed installation.
!macro WaitForProgramsToEnd
  ${Do}
    StrCpy $1 ""
    !insertmacro ProgramInUse ZEVA.exe
    !insertmacro ProgramInUse Patchkin.exe
    !insertmacro ProgramInUse Glimter.exe
    ${If} $1 == ""
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "$1 이(가) 실행 중입니다. 프로그램을 닫은 뒤 다시 시도하십시오." /SD IDCANCEL IDRETRY +2
    Abort "$1 이(가) 실행 중입니다."
  ${Loop}
!macroend

!macro FailInstall ITEM
  Abort "${ITEM}을(를) 쓸 수 없습니다."
!macroend

; Puts the value KEY had in the replaced config.ini into the new one. A key
; the old file did not have keeps the new file's value.
!macro KeepUserKey KEY
  ${If} ${FileExists} "$PLUGINSDIR\config.old"
    ClearErrors
    ReadINIStr $0 "$PLUGINSDIR\config.old" "ZEVA" "${KEY}"
    ${IfNot} ${Errors}
      WriteINIStr "$INSTDIR\config.ini" "ZEVA" "${KEY}" "$0"
      ${If} ${Errors}
        !insertmacro FailInstall "config.ini"
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend
