# The same random files as random_bytes_exact, read under the IBM column rule.
. "$CASE_DIR/../random_bytes_exact/setup.sh"
