; packaging/windows/installer.nsi: the Windows installer, made by makensis from the tree that
; `cmake --install` stages (packaging/windows/CMakeLists.txt hands over the defines below).
; For the player alone by default, into %LOCALAPPDATA%\Programs\fourfall; every user of the
; machine, into %ProgramFiles%\fourfall, is the other choice, which an administrator may take. A
; standard user installs without being asked anything by Windows; an administrator is asked by
; Windows to allow the installer at its start, as for every installer that can install for all.
; A Start menu entry with the game's icon, and an uninstaller listed in Settings' Apps
; (Add/Remove Programs), which takes every installed file away again.
;   VERSION    the game's version, x.y.z     STAGE   the staged tree (bin\, Resources\, ...)
;   OUTFILE    the installer to write        ICON    the game's icon file
;   SIZE_KB    the staged tree's size, for the list of installed programs
!ifndef VERSION | STAGE | OUTFILE | ICON | SIZE_KB
  !error "makensis needs /DVERSION= /DSTAGE= /DOUTFILE= /DICON= /DSIZE_KB="
!endif

Unicode true
; The game is a 64-bit program: so is its installer, which runs where the game runs.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
Name "fourfall"
OutFile "${OUTFILE}"
BrandingText "fourfall ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\fourfall"

; Either mode; the player's own by default, and the one a former install chose when there is one.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "fourfall"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\fourfall.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "fourfall"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "fourfall ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "the fourfall developers, MIT licence"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "fourfall needs a 64-bit Windows."
    Abort
  ${EndIf}
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "fourfall"
  SetOutPath "$INSTDIR"
  ; A new version replaces the pictures and sounds of the old one whole.
  RMDir /r "$INSTDIR\Resources"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The Start menu entry, of every user or of this one (SetShellVarContext, set by the mode).
  CreateShortcut "$SMPROGRAMS\fourfall.lnk" "$INSTDIR\bin\fourfall.exe" "" \
    "$INSTDIR\bin\fourfall.exe" 0
  ; The entry of the list of installed programs, under HKLM or HKCU by the mode (SHCTX).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "fourfall"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the fourfall developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\fourfall.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Takes away what the installer put there, by name: the folder may have been chosen by the player
; and hold other things, which stay. The player's settings and best games (in %APPDATA%\fourfall)
; are theirs, and stay too.
Section "Uninstall"
  Delete "$SMPROGRAMS\fourfall.lnk"
  Delete "$INSTDIR\bin\fourfall.exe"
  RMDir "$INSTDIR\bin"
  RMDir /r "$INSTDIR\Resources"
  RMDir /r "$INSTDIR\licences"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD_PARTY.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
