local reps = tonumber(arg and arg[1]) or 1
local a = {}
local t0 = os.clock()
local s
for rep = 1, reps do
  for r = 1, 25 do
    for i = 0, 9999 do a[i] = i * r end
    s = 0
    for i = 0, 9999 do s = s + a[i] end
  end
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. s)
