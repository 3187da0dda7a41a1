; The ZEVA installer. Built by scripts/dist:
;
;   makensis -INPUTCHARSET UTF8 -WX -DVERSION=1.5.0.2 -DPROGRAM_DIR=DIR -DOUTFILE=FILE zeva.nsi
;
; PROGRAM_DIR is a program directory laid out by scripts/layout-program. The
; installation goes to a folder of the user's (LOCALAPPDATA by default): the
; client writes config.ini and the updater replaces files in its own folder,
; so the folder must be writable without elevation.

!ifndef VERSION | PROGRAM_DIR | OUTFILE
  !error "define VERSION, PROGRAM_DIR and OUTFILE (scripts/dist does)"
!endif

Unicode true
; The programs are x86-64; so is the installer, which then sees the same
; folders and registry view as they do.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "ZEVA"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
; A half-written file is never skipped: retry or give up.
AllowSkipFiles off
ShowInstDetails show
ShowUninstDetails show

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "program_files.nsh"

!define MUI_ICON "../resources/icons/zeva.ico"
!define MUI_UNICON "../resources/icons/zeva.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\ZEVA.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Korean"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_KOREAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_KOREAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_KOREAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_KOREAN} "FileDescription" "${PRODUCT} 설치"
VIAddVersionKey /LANG=${LANG_KOREAN} "LegalCopyright" "${PRODUCT}"

Var upgrade  ; 1 when a ZEVA installation is already in $INSTDIR

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT}는 64비트 Windows에서만 실행됩니다." /SD IDOK
    Abort
  ${EndIf}
  SetShellVarContext current
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetShellVarContext current
  StrCpy $upgrade 0
  ${If} ${FileExists} "$INSTDIR\ZEVA.exe"
    StrCpy $upgrade 1
  ${EndIf}
  ; The folder is ours to remove at uninstall only if we made it.
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "OwnsFolder" 1
  ${EndIf}
  !insertmacro WaitForProgramsToEnd

  ; The user's keys survive an upgrade: the old file is read before the new
  ; one replaces it.
  InitPluginsDir
  ${If} ${FileExists} "$INSTDIR\config.ini"
    CopyFiles /SILENT "$INSTDIR\config.ini" "$PLUGINSDIR\config.old"
  ${EndIf}

  SetOutPath "$INSTDIR"
  !insertmacro InstallProgramFiles
  !insertmacro KeepUserKey Username
  !insertmacro KeepUserKey Pwd
  !insertmacro KeepUserKey StaticsFlag
  !insertmacro KeepUserKey Volume
  !insertmacro KeepUserKey Mute
  !insertmacro KeepUserKey LastChannel
  !insertmacro KeepUserKey LastChannelName

  ClearErrors
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ${If} ${Errors}
    !insertmacro FailInstall "Uninstall.exe"
  ${EndIf}

  ; Shortcuts start the client in its own folder: the skin files are found
  ; relative to the current directory. CreateShortcut takes the working
  ; folder from the output path.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\ZEVA.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} 제거.lnk" "$INSTDIR\Uninstall.exe"
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\ZEVA.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ZEVA.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; A first installation that fails takes back what it wrote; a failed upgrade
; leaves the older installation registered so that it can be repaired or
; removed.
Function .onInstFailed
  ${If} $upgrade != 1
    !insertmacro RemoveProgramFiles
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro WaitForProgramsToEnd
  Delete "$DESKTOP\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} 제거.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  !insertmacro RemoveProgramFiles
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
