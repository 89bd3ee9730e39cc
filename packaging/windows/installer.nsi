; The Windows installer: a per-user installation without administrator rights, a Start-menu entry
; that starts in the user's own Quillbox folder, and an uninstaller that leaves the snippet files
; alone. Built by scripts/package-windows.sh:
;   makensis -DVERSION=1.10 -DSTAGE=<the installed folder> -DOUTFILE=<setup.exe> -DICON=<quillbox.ico>
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

Name "Quillbox ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillbox"
InstallDirRegKey HKCU "Software\Quillbox" "InstallDir"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillbox"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillbox.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--default-folder"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Quillbox"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Quillbox setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Quillbox developers"

Section "Quillbox"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; The snippet sets live in the user's own folder (%USERPROFILE%\Quillbox), never here: the entry
  ; names it, and starts in the user's profile.
  SetOutPath "$PROFILE"
  CreateShortCut "$SMPROGRAMS\Quillbox.lnk" "$INSTDIR\quillbox.exe" "--default-folder" \
    "$INSTDIR\quillbox.exe" 0 SW_SHOWNORMAL "" "Numbered text snippets for the clipboard and any editor"
  WriteRegStr HKCU "Software\Quillbox" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quillbox"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quillbox developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillbox.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there goes: the user's snippet sets and settings stay where they are.
Section "Uninstall"
  Delete "$SMPROGRAMS\Quillbox.lnk"
  !include "${FILELIST}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Quillbox"
SectionEnd
