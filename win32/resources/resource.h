// Resource and control ids shared by the resource script and the code.
#pragma once

#define IDS_DESCRIPTION 1
#define IDS_SAVE_FAILED 2
#define IDS_LOAD_FAILED 3
#define IDB_LOGO_SMALL 103
#define IDI_ZINTRA 104
#define IDD_CONFIG 2003
#define IDR_MANIFEST 1
#define IDV_VERSION 1

// Controls of the settings dialog; IDOK and IDCANCEL are the platform's 1 and 2.
#define IDC_STATIC_NOID -1
#define IDC_DISP_LOGO 1013
#define IDC_COUNT_SPIN 1014
#define IDC_MIRAGE 1015
#define IDC_COUNT 1016
// The twelve kind boxes run 1019 to 1030 in PictureKind order; "all" follows them.
#define IDC_KIND_FIRST 1019
#define IDC_KIND_CREST 1019
#define IDC_KIND_BOY 1020
#define IDC_KIND_SEVEN 1021
#define IDC_KIND_BAR 1022
#define IDC_KIND_BELL 1023
#define IDC_KIND_CHERRY 1024
#define IDC_KIND_WATERMELON 1025
#define IDC_KIND_REPLAY 1026
#define IDC_KIND_DRAGON 1027
#define IDC_KIND_BEAST 1028
#define IDC_KIND_GHOST 1029
#define IDC_KIND_CHANCE 1030
#define IDC_KIND_LAST 1030
#define IDC_KIND_ALL 1031
