// Resource ids of the library: string table, dialog templates, controls and animations.
// Shared by the resource script and the code (plain defines, so windres reads it too).
#pragma once

// String table
#define IDS_RESOLVING_NAME 3
#define IDS_RESOLVED_NAME 4
#define IDS_CONNECTING 5
#define IDS_CONNECTED 6
#define IDS_REDIRECTING 7
#define IDS_CONNECT_FAILED 8
#define IDS_BAD_STATUS_QUERY 9
#define IDS_BAD_HTTP_STATUS 10
#define IDS_BUILDING_FILE 11
#define IDS_DOWNLOADING 12
#define IDS_OPEN_SAVE_FILE_FAILED 202
#define IDS_DOWNLOAD_START_FAILED 204
#define IDS_PERCENT_CAPTION 205
#define IDS_SIZE_BYTES 206
#define IDS_SIZE_KB 207
#define IDS_SIZE_MB 208
#define IDS_TIME_COPIED 209
#define IDS_OF 210
#define IDS_SECONDS 211
#define IDS_MINUTES_SECONDS 212
#define IDS_MINUTES 213
#define IDS_RATE_BYTES 214
#define IDS_RATE_KB 215
#define IDS_DOWNLOAD_FAILED 216
#define IDS_FROM 217
#define IDS_UPLOAD_FAILED 218
#define IDS_UPLOAD_CANCELLED 219
#define IDS_UPLOAD_OPEN_FAILED 220
#define IDS_NO_RESPONSE_MESSAGE 221
#define IDS_UPLOAD_CAPTION 225
#define IDS_NETWORK_TOO_SLOW 226

// Dialog templates
#define IDD_DOWNLOAD 201
#define IDD_UPLOAD 3002

// Controls of the transfer dialogs
#define IDC_PROGRESS 201
#define IDC_STATUS_TEXT 202
#define IDC_TIME_LEFT_TEXT 203
#define IDC_RATE_TEXT 204
#define IDC_SOURCE_TEXT 205
#define IDC_ANIMATE 206
#define IDC_UPLOAD_STATUS_TEXT 3000
#define IDC_UPLOAD_FILE_TEXT 3001
#define IDC_UPLOAD_TOTAL_PROGRESS 202  // the upload dialog's overall bar (202 is a static in 201)

// Animations
#define IDR_AVI_TRANSFER 3010
#define IDR_AVI_WAITING 3018
