#!/bin/sh
printf '%s|%s|%s|%s|%s|%s|%s' "$QVPARAM_Search_Text" "$QVPARAM_Plain" "$QVPARAM_Sum" "$QVPARAM_Mode" "$QVPARAM_Hidden_Value" "$QVPARAM_Count" "${QVPARAM_Gone-unset}"
